// A bank's logo on a white tile, or its initials when it has none.
import { cn } from "../app/ui/cn.ts";
import type { Bank } from "../app/common/records.ts";

// Bank records may hold a null or missing name.
export function bankName(bank: Pick<Bank, "name">): string {
  return typeof bank.name === "string" ? bank.name : "";
}

// The first character of each of the first two words, upper-cased.
export function bankInitials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0].toUpperCase())
    .join("");
}

function LogoFace({ bank, initialsClassName }: { bank: Bank; initialsClassName: string }) {
  const name = bankName(bank);
  if (bank.logoUrl) {
    return <img src={bank.logoUrl} alt={name} className="size-full object-contain" />;
  }
  return (
    <span aria-hidden className={cn("font-bold tracking-[0.2em] text-theme-700 uppercase", initialsClassName)}>
      {bankInitials(name)}
    </span>
  );
}

// The large 16:9 tile of the bank grids.
export function BankLogoTile({ bank, className }: { bank: Bank; className?: string }) {
  return (
    <div
      data-slot="bank-logo-tile"
      className={cn(
        "@container flex aspect-video w-full items-center justify-center overflow-hidden rounded-2xl bg-white p-[8%]",
        className,
      )}
    >
      <LogoFace bank={bank} initialsClassName="text-[min(1.875rem,20cqw)]" />
    </div>
  );
}

// The small tile of lists and pickers; 64 × 48 pixels unless the caller sizes it.
export function BankLogo({ bank, className }: { bank: Bank; className?: string }) {
  return (
    <div
      data-slot="bank-logo"
      className={cn(
        "flex h-12 w-16 shrink-0 items-center justify-center overflow-hidden rounded-xl border border-border/60 bg-white p-1.5",
        className,
      )}
    >
      <LogoFace bank={bank} initialsClassName="text-base tracking-[0.12em]" />
    </div>
  );
}
