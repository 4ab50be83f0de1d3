// The field with which a cheque form chooses whom a cheque is paid to. The form owns
// the payee text, the search text, the open state and the filtering; the picker only
// draws them and reports choices.
import { useState, type Dispatch, type SetStateAction } from "react";
import { Check, ChevronsUpDown } from "lucide-react";
import { normalizeName } from "../common/names.ts";
import { AddPayeeDialog, type SavePayeeByName } from "./add-payee-dialog.tsx";
import type { Payee } from "../common/records.ts";
import { Button } from "../ui/button.tsx";
import { cn } from "../ui/cn.ts";
import { PickerPanel } from "./picker-panel.tsx";
import { useFloatingPanel } from "./use-floating-panel.ts";

export interface PayeeComboboxProps extends SavePayeeByName {
  payees: Payee[];
  filteredPayees: Payee[];
  hideChevron?: boolean;
  isOpen: boolean;
  setIsOpen: Dispatch<SetStateAction<boolean>>;
  normalizedPayee: string;
  payeeQuery: string;
  setPayeeQuery: (query: string) => void;
  selectedSavedPayeeId: string;
  setPayee: (name: string) => void;
  onSelectPayee?: (name: string) => void;
  triggerClassName?: string;
}

export function PayeeCombobox({
  payees,
  filteredPayees,
  hideChevron = false,
  isOpen,
  setIsOpen,
  normalizedPayee,
  payeeQuery,
  setPayeeQuery,
  selectedSavedPayeeId,
  setPayee,
  onSelectPayee,
  onSavePayee,
  triggerClassName,
}: PayeeComboboxProps) {
  const [dialogShown, setDialogShown] = useState(false);
  const [dialogName, setDialogName] = useState("");
  const { triggerRef, panelRef, spot: shown, hideUntilPlaced } = useFloatingPanel({
    open: isOpen,
    onOpenChange: setIsOpen,
    unplacedWidth: 240,
  });

  const toggle = () => {
    if (!isOpen) hideUntilPlaced();
    setIsOpen((open) => !open);
  };

  const choose = (name: string) => {
    onSelectPayee?.(name);
    setPayee(name);
    setPayeeQuery("");
    setIsOpen(false);
  };

  const openAddDialog = () => {
    setDialogName(normalizeName(payeeQuery !== "" ? payeeQuery : normalizedPayee));
    setPayeeQuery("");
    setIsOpen(false);
    setDialogShown(true);
  };

  // Applied even when the dialog was closed while its save ran.
  const applyCreated = (name: string) => {
    onSelectPayee?.(name);
    setPayee(name);
    setPayeeQuery("");
  };

  return (
    <>
      <Button
        ref={triggerRef}
        id="pay-to"
        type="button"
        variant="outline"
        role="combobox"
        aria-expanded={isOpen}
        onClick={toggle}
        className={cn(
          "h-8 w-full justify-between gap-2 rounded-[1.375rem] border-transparent bg-input/50 px-3 text-sm font-normal",
          "focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/30",
          triggerClassName,
        )}
      >
        <span className="min-w-0 flex-1 truncate text-left">{normalizedPayee || "Select payee"}</span>
        {hideChevron ? null : <ChevronsUpDown aria-hidden className="size-4 opacity-60" />}
      </Button>
      {isOpen && (
        <PickerPanel
          panelRef={panelRef}
          spot={shown}
          slot="payee-panel"
          searchLabel="Search payees"
          search={payeeQuery}
          onSearch={setPayeeQuery}
          footer={
            <Button type="button" variant="ghost" className="w-full font-medium text-theme-700 hover:text-theme-700" onClick={openAddDialog}>
              Add payee
            </Button>
          }
        >
          <div data-slot="payee-list" className="max-h-72 overflow-y-auto p-2">
            {filteredPayees.length === 0 ? (
              <p className="px-3 py-2 text-sm text-muted-foreground">No saved payees found.</p>
            ) : (
              filteredPayees.map((payee) => {
                const selected = payee.id === selectedSavedPayeeId;
                return (
                  <button
                    key={payee.id}
                    type="button"
                    aria-current={selected || undefined}
                    onClick={() => choose(payee.name)}
                    className="flex w-full items-center gap-2 rounded-[1.125rem] px-3 py-2 text-left text-sm outline-none hover:bg-muted focus-visible:bg-muted"
                  >
                    <span className="min-w-0 flex-1 truncate">{payee.name}</span>
                    <Check
                      aria-hidden
                      data-slot="payee-check"
                      className={cn("size-4 shrink-0", selected ? "opacity-100" : "opacity-0")}
                    />
                  </button>
                );
              })
            )}
          </div>
        </PickerPanel>
      )}
      {dialogShown && (
        <AddPayeeDialog
          key={dialogName}
          open
          onOpenChange={setDialogShown}
          payees={payees}
          initialName={dialogName}
          onSavePayee={onSavePayee}
          onPayeeCreated={applyCreated}
        />
      )}
    </>
  );
}
