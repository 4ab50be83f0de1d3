// The payees directory: lists the office's saved payees and adds, changes and deletes
// them through the app root, which owns the list.
import { useState, type KeyboardEvent } from "react";
import { BookUser, Pencil, Trash2, UserPlus } from "lucide-react";
import { formatDate } from "../app/common/dates.ts";
import { findSavedPayee, normalizeName } from "../app/common/names.ts";
import type { Payee, PayeeValues } from "../app/common/records.ts";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../app/ui/alert-dialog.tsx";
import { Button } from "../app/ui/button.tsx";
import { Card } from "../app/ui/card.tsx";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { errorText } from "../app/common/error-text.ts";

export interface PayeesDirectoryProps {
  payees: Payee[];
  onSavePayee: (values: PayeeValues) => Promise<boolean>;
  onEditPayee: (payeeId: string, values: PayeeValues) => Promise<boolean>;
  onDeletePayee: (payeeId: string) => Promise<void>;
}

const emptyValues: PayeeValues = { name: "", phone: "", address: "" };

// In the app's own date format, whatever the system's locale. The host writes up to nine
// fractional digits, more than some engines read.
function addedDate(createdAt: string): string {
  const date = new Date(createdAt.replace(/(\.\d{3})\d+/, "$1"));
  return Number.isNaN(date.getTime()) ? createdAt : formatDate(date);
}

export function PayeesDirectory({ payees, onSavePayee, onEditPayee, onDeletePayee }: PayeesDirectoryProps) {
  const [draft, setDraft] = useState<PayeeValues>(emptyValues);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editForm, setEditForm] = useState<PayeeValues>(emptyValues);
  const [saving, setSaving] = useState(false);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const [pendingDelete, setPendingDelete] = useState<Payee | null>(null);
  const [error, setError] = useState("");

  const newName = normalizeName(draft.name);
  const duplicate = newName !== "" && findSavedPayee(payees, newName) !== undefined;

  const addPayee = async () => {
    if (!newName || duplicate || saving) return;
    setSaving(true);
    setError("");
    try {
      if (await onSavePayee({ name: newName, phone: draft.phone, address: draft.address })) setDraft(emptyValues);
    } catch (failure) {
      setError(errorText(failure, "Failed to save payee."));
    } finally {
      setSaving(false);
    }
  };

  const startEditing = (payee: Payee) => {
    setError("");
    setEditingId(payee.id);
    setEditForm({ name: payee.name, phone: payee.phone ?? "", address: payee.address ?? "" });
  };

  const saveEdit = async () => {
    const name = normalizeName(editForm.name);
    const payeeId = editingId;
    if (!name || payeeId === null || saving) return;
    setSaving(true);
    setError("");
    try {
      if (await onEditPayee(payeeId, { ...editForm, name })) {
        // The user may have moved the form to another row meanwhile; that one stays open.
        setEditingId((current) => (current === payeeId ? null : current));
      } else {
        setError("Another payee already uses that name.");
      }
    } catch (failure) {
      setError(errorText(failure, "Failed to update payee."));
    } finally {
      setSaving(false);
    }
  };

  const confirmDelete = async () => {
    if (!pendingDelete || deletingId !== null) return;
    setDeletingId(pendingDelete.id);
    setError("");
    try {
      await onDeletePayee(pendingDelete.id);
      setPendingDelete(null);
    } catch (failure) {
      setError(errorText(failure, "Failed to delete payee."));
    } finally {
      setDeletingId(null);
    }
  };

  // Enter in a name field saves, as in the add-payee dialog.
  const saveOnEnter = (save: () => Promise<void>) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    void save();
  };

  const setDraftField = (field: keyof PayeeValues) => (value: string) => setDraft((now) => ({ ...now, [field]: value }));
  const setEditField = (field: keyof PayeeValues) => (value: string) =>
    setEditForm((now) => ({ ...now, [field]: value }));

  return (
    <main data-slot="payees-directory" className="mx-auto flex w-full max-w-[72rem] flex-col gap-4 px-4 pt-6 pb-28">
      <header className="flex items-center gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-2xl bg-theme-50 text-theme-700">
          <BookUser aria-hidden className="size-5" />
        </span>
        <h1 className="font-heading text-2xl font-semibold tracking-tight">Payees Directory</h1>
      </header>

      <Card data-slot="payee-add" className="gap-3 px-5 py-5 md:px-6">
        <Label htmlFor="payee-name">Payee name</Label>
        <div className="flex gap-2">
          <Input
            id="payee-name"
            placeholder="Enter company or person name"
            value={draft.name}
            disabled={saving}
            onChange={(event) => setDraftField("name")(event.target.value)}
            onKeyDown={saveOnEnter(addPayee)}
          />
          <Button type="button" size="lg" disabled={!newName || duplicate || saving} onClick={() => void addPayee()}>
            <UserPlus aria-hidden />
            Save payee
          </Button>
        </div>
        <div className="grid grid-cols-2 gap-2">
          <Input
            id="payee-phone"
            aria-label="Phone"
            placeholder="Phone (optional)"
            value={draft.phone}
            disabled={saving}
            onChange={(event) => setDraftField("phone")(event.target.value)}
          />
          <Input
            id="payee-address"
            aria-label="Address"
            placeholder="Address (optional)"
            value={draft.address}
            disabled={saving}
            onChange={(event) => setDraftField("address")(event.target.value)}
          />
        </div>
        {duplicate ? (
          <p className="text-sm text-muted-foreground">This payee already exists in your saved list.</p>
        ) : error ? (
          <p role="alert" className="text-sm break-words text-destructive">
            {error}
          </p>
        ) : null}
      </Card>

      {payees.length === 0 ? (
        <div
          data-slot="payees-empty"
          className="theme-soft-surface rounded-[1.5rem] border border-dashed border-theme-200 px-6 py-12 text-center text-sm text-muted-foreground"
        >
          No payees yet
        </div>
      ) : (
        <Card className="gap-0 py-2">
          <ul aria-label="Saved payees" className="divide-y divide-border/70">
            {payees.map((payee) =>
              payee.id === editingId ? (
                <li key={payee.id} aria-label={payee.name} className="grid gap-2 px-5 py-4 md:px-6">
                  <div className="grid gap-2 md:grid-cols-3">
                    <Input
                      aria-label="Payee name"
                      placeholder="Payee name"
                      value={editForm.name}
                      disabled={saving}
                      onChange={(event) => setEditField("name")(event.target.value)}
                      onKeyDown={saveOnEnter(saveEdit)}
                    />
                    <Input
                      aria-label="Phone"
                      placeholder="Phone (optional)"
                      value={editForm.phone}
                      disabled={saving}
                      onChange={(event) => setEditField("phone")(event.target.value)}
                    />
                    <Input
                      aria-label="Address"
                      placeholder="Address (optional)"
                      value={editForm.address}
                      disabled={saving}
                      onChange={(event) => setEditField("address")(event.target.value)}
                    />
                  </div>
                  <div className="flex justify-end gap-2">
                    <Button type="button" variant="outline" disabled={saving} onClick={() => setEditingId(null)}>
                      Cancel
                    </Button>
                    <Button
                      type="button"
                      disabled={saving || !normalizeName(editForm.name)}
                      onClick={() => void saveEdit()}
                    >
                      Save
                    </Button>
                  </div>
                </li>
              ) : (
                <PayeeRow
                  key={payee.id}
                  payee={payee}
                  deleting={payee.id === deletingId}
                  onEdit={() => startEditing(payee)}
                  onDelete={() => setPendingDelete(payee)}
                />
              ),
            )}
          </ul>
        </Card>
      )}

      <AlertDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => {
          if (!open && deletingId === null) setPendingDelete(null);
        }}
      >
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>Delete payee?</AlertDialogTitle>
            <AlertDialogDescription className="break-words">
              {pendingDelete
                ? `This will remove ${pendingDelete.name} from your saved payee list.`
                : "This will remove the selected payee from your saved payee list."}
            </AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel disabled={deletingId !== null}>Cancel</AlertDialogCancel>
            <Button
              type="button"
              variant="destructive"
              disabled={deletingId !== null}
              onClick={() => void confirmDelete()}
            >
              Delete
            </Button>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    </main>
  );
}

function PayeeRow({
  payee,
  deleting,
  onEdit,
  onDelete,
}: {
  payee: Payee;
  deleting: boolean;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const contact = [payee.phone, payee.address].filter((part) => part).join(" · ");
  return (
    <li
      aria-label={payee.name}
      className="flex flex-col gap-3 px-5 py-4 md:flex-row md:items-center md:justify-between md:px-6"
    >
      <div className="grid min-w-0 gap-1">
        <p className="font-medium break-words">{payee.name}</p>
        {contact ? <p className="text-sm break-words text-muted-foreground">{contact}</p> : null}
        <p className="text-xs text-muted-foreground">Added {addedDate(payee.createdAt)}</p>
      </div>
      <div className="flex shrink-0 gap-2">
        <Button type="button" variant="outline" disabled={deleting} onClick={onEdit}>
          <Pencil aria-hidden />
          Edit
        </Button>
        <Button type="button" variant="outline" disabled={deleting} onClick={onDelete}>
          <Trash2 aria-hidden />
          Delete
        </Button>
      </div>
    </li>
  );
}
