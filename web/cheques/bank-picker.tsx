// The chequebook form's bank field: a trigger showing the chosen bank and a floating,
// searchable list of every bank, kept inside the window while the page moves.
import { useState } from "react";
import { Check, ChevronsUpDown } from "lucide-react";
import { Badge } from "../app/ui/badge.tsx";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { PickerPanel } from "../app/widgets/picker-panel.tsx";
import { useFloatingPanel } from "../app/widgets/use-floating-panel.ts";
import { BankLogo, bankName } from "../templates/bank-logo.tsx";
import type { Bank } from "../app/common/records.ts";

const unplacedWidth = 320;
const unmeasuredHeight = 360;

function TemplateCount({ bank }: { bank: Bank }) {
  const count = typeof bank.templateCount === "number" ? bank.templateCount : 0;
  if (count <= 0) return null;
  return (
    <Badge variant="secondary" data-slot="template-count" aria-label={`${count} templates`}>
      {count}
    </Badge>
  );
}

export function matchingBanks(banks: readonly Bank[], search: string): Bank[] {
  const wanted = search.trim().toLowerCase();
  return banks.filter((bank) => bankName(bank).toLowerCase().includes(wanted));
}

export function BankPicker({
  id,
  banks,
  chosen,
  onChoose,
}: {
  id: string;
  banks: readonly Bank[];
  chosen: Bank | null;
  onChoose: (bank: Bank) => void;
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const { triggerRef, panelRef, spot, hideUntilPlaced } = useFloatingPanel({
    open,
    onOpenChange: setOpen,
    unplacedWidth,
    unmeasuredHeight,
  });

  const toggle = () => {
    if (!open) hideUntilPlaced();
    setOpen(!open);
  };

  const choose = (bank: Bank) => {
    onChoose(bank);
    setOpen(false);
    setSearch("");
  };

  const shown = matchingBanks(banks, search);
  return (
    <>
      <Button
        ref={triggerRef}
        id={id}
        type="button"
        variant="outline"
        role="combobox"
        aria-expanded={open}
        onClick={toggle}
        className="h-auto min-h-14 w-full justify-between gap-3 rounded-[1.375rem] bg-white px-3 py-2 font-normal"
      >
        {chosen ? (
          <span className="flex min-w-0 flex-1 items-center gap-3">
            <BankLogo bank={chosen} className="h-10 w-14" />
            <span className="min-w-0 truncate text-left text-sm font-medium">{bankName(chosen)}</span>
            <TemplateCount bank={chosen} />
          </span>
        ) : (
          <span className="flex-1 text-left text-sm text-muted-foreground">Select a bank</span>
        )}
        <ChevronsUpDown aria-hidden className="size-4 opacity-60" />
      </Button>
      {open && (
        <PickerPanel panelRef={panelRef} spot={spot} slot="bank-panel" searchLabel="Search banks" search={search} onSearch={setSearch}>
          <div role="listbox" aria-label="Banks" className="max-h-80 overflow-y-auto p-2">
            {shown.length === 0 ? (
              <p className="px-3 py-2 text-sm text-muted-foreground">No banks found.</p>
            ) : (
              shown.map((bank, index) => {
                const selected = bank.id === chosen?.id;
                return (
                  <button
                    key={`${index}:${bank.id}`}
                    type="button"
                    role="option"
                    aria-selected={selected}
                    aria-label={bankName(bank)}
                    onClick={() => choose(bank)}
                    className="flex w-full items-center gap-3 rounded-[1.125rem] px-2 py-1.5 text-left text-sm outline-none hover:bg-muted focus-visible:bg-muted"
                  >
                    <BankLogo bank={bank} className="h-9 w-12" />
                    <span className="min-w-0 flex-1 truncate">{bankName(bank)}</span>
                    <TemplateCount bank={bank} />
                    <Check aria-hidden className={cn("size-4 shrink-0", selected ? "opacity-100" : "opacity-0")} />
                  </button>
                );
              })
            )}
          </div>
        </PickerPanel>
      )}
    </>
  );
}
