// The partner's logo as a link tile; it opens the partner's site in the browser.
import type { MouseEvent } from "react";
import { openExternalUrl } from "../services/external-links.ts";
import { cn } from "../ui/cn.ts";

// Fixed at build time.
export const partnerSiteUrl = "https://www.velmorth.com/";

const shared =
  "inline-flex items-center gap-3 bg-white/75 text-sm text-muted-foreground transition-colors hover:bg-white hover:text-foreground";
const variants: Record<string, string> = {
  card: "rounded-[1.125rem] border border-theme-100/80 px-4 py-3 theme-soft-shadow",
  plain: "rounded-[0.625rem] pt-3 pr-4 pb-2 pl-3",
};

export function PartnerBadge({ className, variant = "card" }: { className?: string; variant?: string }) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    // The outcome is not the user's concern: a refused or blocked opening leaves the app as it was.
    openExternalUrl(partnerSiteUrl).catch(() => {});
  };
  return (
    <a
      data-slot="partner-badge"
      data-variant={variant}
      href={partnerSiteUrl}
      onClick={open}
      className={cn(shared, variants[variant] ?? variants.plain, className)}
    >
      <img src="/brand/velmorth-logo.png" alt="VELMORTH LLC" className="h-6 w-auto" />
    </a>
  );
}
