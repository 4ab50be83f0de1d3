// The settings card that lists the printers this computer knows, so a user can check
// printer and paper before aligning cheques. It loads only when asked.
import { useQuery } from "@tanstack/react-query";
import { Printer, RefreshCcw } from "lucide-react";
import { elevatedCardClass } from "../app/ui/card-surface.ts";
import { Badge } from "../app/ui/badge.tsx";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { loadPrinterInventory, type PrinterInventory } from "./printer-inventory.ts";
import { queryKeys } from "../app/common/query-keys.ts";

const boxClass = "rounded-[1.25rem] border border-theme-100/80 px-4 py-3 text-sm";

export function PrintersCard() {
  const query = useQuery({ queryKey: queryKeys.systemPrinters, queryFn: loadPrinterInventory, enabled: false });
  const { data: inventory, error, isFetching } = query;
  const loadedOnce = inventory !== undefined || error !== null || query.failureCount > 0;

  return (
    <section data-slot="printers-card" className={cn(elevatedCardClass, "flex flex-col gap-5 p-5 md:p-6")}>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-base font-semibold tracking-[-0.03em]">
          <Printer aria-hidden className="size-4" />
          Printers and Paper
        </h2>
        <Button type="button" variant="outline" isLoading={isFetching} onClick={() => void query.refetch()}>
          {loadedOnce ? (
            <>
              {isFetching ? null : <RefreshCcw aria-hidden />}
              Refresh
            </>
          ) : (
            "Load printers"
          )}
        </Button>
      </div>
      <div className="flex flex-col gap-3">
        {!loadedOnce && !isFetching ? (
          <p className="text-sm text-muted-foreground">
            Click <strong className="font-semibold text-foreground">Load printers</strong> to fetch the current printers
            from this device.
          </p>
        ) : null}
        {!loadedOnce && isFetching ? <p className="text-sm text-muted-foreground">Loading printer details...</p> : null}
        {error ? (
          <div role="alert" className={cn(boxClass, "theme-danger-surface border-destructive/20 text-destructive")}>
            <p className="font-medium">Failed to load printer details.</p>
            <p>{error.message || "Unexpected printer error."}</p>
          </div>
        ) : null}
        {inventory ? <InventoryList inventory={inventory} /> : null}
      </div>
    </section>
  );
}

function InventoryList({ inventory }: { inventory: PrinterInventory }) {
  const { platform, printers, notes } = inventory;
  return (
    <>
      {notes.map((note, index) => (
        <p key={index} className={cn(boxClass, "theme-soft-surface-alt text-muted-foreground")}>
          {note}
        </p>
      ))}
      {printers.length === 0 && notes.length === 0 ? (
        <p className="text-sm text-muted-foreground">No printers were reported on {platform}.</p>
      ) : null}
      {printers.length > 0 ? (
        <ul className="flex flex-col gap-3">
          {printers.map((printer, index) => (
            <li
              key={`${index}:${printer.name}`}
              data-slot="printer-row"
              className={cn(boxClass, "flex flex-col gap-3 bg-white/80 sm:flex-row sm:items-center sm:gap-6")}
            >
              <div className="flex min-w-0 flex-1 flex-col gap-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span className="font-semibold break-all">{printer.name}</span>
                  {printer.isDefault ? <Badge variant="secondary">Default printer</Badge> : null}
                </div>
                <span className="text-muted-foreground">{printer.status || "Status unavailable"}</span>
              </div>
              <div className="grid grid-cols-2 gap-6 sm:flex">
                <PrinterFact label="Platform" value={platform} />
                <PrinterFact label="Configured paper" value={printer.paperSize || "Not reported"} />
              </div>
            </li>
          ))}
        </ul>
      ) : null}
    </>
  );
}

function PrinterFact({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex min-w-0 flex-col gap-1">
      <span className="text-[0.7rem] font-medium tracking-[0.18em] text-muted-foreground uppercase">{label}</span>
      <span className="font-medium break-all">{value}</span>
    </div>
  );
}
