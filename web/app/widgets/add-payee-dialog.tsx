// Saves a new payee by name from inside a cheque form, without leaving it.
import { useState, type KeyboardEvent } from "react";
import { findSavedPayee, normalizeName } from "../common/names.ts";
import type { Payee } from "../common/records.ts";
import { Button } from "../ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../ui/dialog.tsx";
import { Input } from "../ui/input.tsx";
import { Label } from "../ui/label.tsx";
import { errorText } from "../common/error-text.ts";

// The app root's save: true when saved, false when the service kept no payee; rejects
// with the failure. Written as a method so the root's save, which also takes phone and
// address, fits: the dialog sends the name alone and the save path treats the missing
// phone and address as none.
export interface SavePayeeByName {
  onSavePayee(values: { name: string }): Promise<boolean>;
}

export interface AddPayeeDialogProps extends SavePayeeByName {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  payees: Payee[];
  initialName?: string;
  onPayeeCreated: (name: string) => void;
}

const saveFailed = "Failed to save payee.";

export function AddPayeeDialog({
  open,
  onOpenChange,
  payees,
  initialName = "",
  onSavePayee,
  onPayeeCreated,
}: AddPayeeDialogProps) {
  const [typed, setTyped] = useState(initialName);
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const name = normalizeName(typed);
  const duplicate = name !== "" && findSavedPayee(payees, name) !== undefined;

  const save = async () => {
    if (!name || duplicate || saving) return;
    setSaving(true);
    setError("");
    try {
      if (await onSavePayee({ name })) {
        onPayeeCreated(name);
        onOpenChange(false);
      } else {
        setError(saveFailed);
      }
    } catch (failure) {
      setError(errorText(failure, saveFailed));
    } finally {
      setSaving(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    void save();
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-slot="add-payee-dialog" className="max-w-[28rem]">
        <DialogHeader>
          <DialogTitle>Add payee</DialogTitle>
          <DialogDescription>Create a payee without leaving the current cheque flow.</DialogDescription>
        </DialogHeader>
        <div className="grid gap-2">
          <Label htmlFor="dialog-payee-name">Payee name</Label>
          <Input
            id="dialog-payee-name"
            placeholder="Enter company or person name"
            value={typed}
            disabled={saving}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={onKeyDown}
          />
          {duplicate ? (
            <p className="text-sm text-muted-foreground">This payee already exists in your saved list.</p>
          ) : error ? (
            <p role="alert" className="text-sm text-destructive">
              {error}
            </p>
          ) : null}
        </div>
        <DialogFooter>
          <Button type="button" variant="outline" disabled={saving} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="button" disabled={!name || duplicate} isLoading={saving} onClick={() => void save()}>
            Save payee
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
