// "Select bank": which bank a new cheque template is made for. Every bank of the list
// appears once, in its first place, with its latest details.
import { Button } from "../app/ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../app/ui/dialog.tsx";
import { BankLogo, bankName } from "./bank-logo.tsx";
import type { Bank } from "../app/common/records.ts";

export function uniqueBanks(banks: Bank[]): Bank[] {
  const byId = new Map<string, Bank>();
  for (const bank of banks) byId.set(bank.id, bank);
  return [...byId.values()];
}

export function SelectBankDialog({
  open,
  onOpenChange,
  banks,
  onSelect,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  banks: Bank[];
  onSelect: (bank: Bank) => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[88vh] max-w-2xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Select bank</DialogTitle>
          <DialogDescription>Choose the bank this cheque template belongs to.</DialogDescription>
        </DialogHeader>
        <ul aria-label="Banks to choose from" className="grid gap-2 sm:grid-cols-2">
          {uniqueBanks(banks).map((bank) => (
            <li key={bank.id}>
              <Button
                type="button"
                variant="outline"
                className="h-auto w-full justify-start gap-3 p-2 text-left whitespace-normal"
                onClick={() => {
                  onOpenChange(false);
                  onSelect(bank);
                }}
              >
                <BankLogo bank={bank} className="shrink-0" />
                <span className="line-clamp-2 break-words">{bankName(bank)}</span>
              </Button>
            </li>
          ))}
        </ul>
      </DialogContent>
    </Dialog>
  );
}
