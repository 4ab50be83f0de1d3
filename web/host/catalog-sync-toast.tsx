// A small card that follows the catalog sync, over every screen. It sits in the bottom
// corner, clear of the page headers' buttons, and closes until the next sync event. It stays
// under dialogs' dimmed overlays, and out of the template creator, whose image handles can
// reach that corner.
import { LoaderCircle, TriangleAlert, X } from "lucide-react";
import type { CatalogSyncToastProps } from "../app/frame/frame-contract.ts";

export function CatalogSyncToast({ status, onDismiss }: CatalogSyncToastProps) {
  if (!status || status.status === "complete") return null;
  const syncing = status.status === "syncing";
  let text: string;
  if (status.status === "error") text = `${status.message} It will retry the next time TOLVANE starts.`;
  else if (status.total === null) text = "Checking banks and cheque templates…";
  else text = `Downloading bank and cheque assets ${status.completed} of ${status.total}`;
  return (
    <div
      role="status"
      aria-live="polite"
      data-slot="catalog-sync-toast"
      className="shadow-surface-md fixed right-4 bottom-4 z-[45] flex [body:has([data-slot=template-creator-page])_&]:hidden w-[min(24rem,calc(100vw-2rem))] items-start gap-3 rounded-2xl border border-border bg-popover p-4 text-sm text-popover-foreground"
    >
      {syncing ? (
        <LoaderCircle aria-hidden className="mt-0.5 size-4 shrink-0 animate-spin text-primary" />
      ) : (
        <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0 text-amber-600" />
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="font-medium">{syncing ? "Preparing offline catalog" : "Catalog download paused"}</div>
        <div className="text-muted-foreground">{text}</div>
      </div>
      {onDismiss ? (
        <button
          type="button"
          aria-label="Close"
          onClick={onDismiss}
          className="-m-1 shrink-0 rounded-full p-1 text-muted-foreground outline-none hover:bg-muted hover:text-foreground focus-visible:ring-3 focus-visible:ring-ring/50"
        >
          <X aria-hidden className="size-4" />
        </button>
      ) : null}
    </div>
  );
}
