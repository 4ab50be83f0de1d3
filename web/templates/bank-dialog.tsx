// Adds a bank or edits one: its name and its logo. A logo uploaded here belongs to the
// dialog until the bank is saved; a replaced, undone or abandoned upload is deleted.
import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ImageUp, Trash2, Undo2 } from "lucide-react";
import { createBank, updateBank } from "../host/records-api.ts";
import { deleteUpload, uploadImage } from "../host/upload-api.ts";
import { Button } from "../app/ui/button.tsx";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../app/ui/dialog.tsx";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { bankName } from "./bank-logo.tsx";
import type { Bank } from "../app/common/records.ts";
import { errorText } from "../app/common/error-text.ts";
import { invalidate } from "../app/common/query-keys.ts";

interface BankForm {
  name: string;
  preview: string | null;
  // A logo uploaded in this opening and not yet saved with the bank.
  uploadedKey: string | null;
  // The user took the bank's stored logo away.
  removed: boolean;
  error: string;
  uploading: boolean;
  saving: boolean;
}

function freshForm(bank: Bank | null | undefined): BankForm {
  return {
    name: bank ? bankName(bank) : "",
    preview: bank?.logoUrl || null,
    uploadedKey: null,
    removed: false,
    error: "",
    uploading: false,
    saving: false,
  };
}

function cleanUpUpload(key: string) {
  deleteUpload(key).catch((error: unknown) => console.error("Failed to clean up uploaded bank logo.", error));
}

export function BankDialog({
  open,
  onOpenChange,
  bank,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  bank?: Bank | null;
}) {
  const queryClient = useQueryClient();
  const [form, setForm] = useState(() => freshForm(bank));
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) setForm(freshForm(bank));
  }
  // Counts openings and closings, so an upload that ends after its opening is over
  // knows that nobody will save it.
  const opening = useRef(0);
  useEffect(() => {
    opening.current += 1;
  }, [open]);
  const fileInput = useRef<HTMLInputElement>(null);
  const clearFileInput = () => {
    if (fileInput.current) fileInput.current.value = "";
  };
  const change = (changes: Partial<BankForm>) => setForm((current) => ({ ...current, ...changes }));
  const busy = form.saving || form.uploading;

  const chooseFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (!file) return;
    const started = opening.current;
    const earlierUpload = form.uploadedKey;
    change({ error: "", uploading: true });
    try {
      const { upload } = await uploadImage(file, "bank-logo");
      if (opening.current !== started) {
        cleanUpUpload(upload.key);
        return;
      }
      change({ preview: upload.url, uploadedKey: upload.key, removed: false });
      if (earlierUpload) {
        try {
          await deleteUpload(earlierUpload);
        } catch (error) {
          change({ error: errorText(error, "Upload request failed.") });
        }
      }
    } catch (error) {
      change({ error: errorText(error, "Failed to upload logo.") });
    } finally {
      change({ uploading: false });
      clearFileInput();
    }
  };

  const undoReplace = () => {
    if (form.uploadedKey) deleteUpload(form.uploadedKey).catch(() => {});
    change({ preview: bank?.logoUrl || null, uploadedKey: null, removed: false });
    clearFileInput();
  };

  const removeLogo = () => change({ preview: null, uploadedKey: null, removed: Boolean(bank?.logoUrl) });

  const close = (next: boolean) => {
    if (next || form.saving) return;
    if (form.uploadedKey) cleanUpUpload(form.uploadedKey);
    setForm(freshForm(bank));
    onOpenChange(false);
  };

  const save = async () => {
    // A logo left as it was keeps its stored key, so a rename loses nothing.
    const logoKey = form.uploadedKey ?? (form.preview ? (bank?.logoKey ?? null) : null);
    const logo = form.removed ? { logoUrl: null, logoKey: null } : { logoUrl: form.preview, logoKey };
    change({ error: "", saving: true });
    try {
      if (bank) await updateBank({ id: bank.id, name: form.name, ...logo });
      else await createBank({ name: form.name, ...logo });
    } catch (error) {
      change({ error: errorText(error, "Failed to save bank."), saving: false });
      return;
    }
    void invalidate.banks(queryClient);
    setForm(freshForm(bank));
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent aria-describedby={undefined} className="max-w-md">
        <DialogHeader className="pr-10">
          <DialogTitle>{bank ? "Edit bank" : "Add bank"}</DialogTitle>
        </DialogHeader>
        <form
          className="grid gap-5"
          onSubmit={(event) => {
            event.preventDefault();
            if (form.name.trim() && !busy) void save();
          }}
        >
          <div className="grid gap-2">
            <Label htmlFor="bank-name">Bank name</Label>
            <Input
              id="bank-name"
              placeholder="Emirates NBD"
              value={form.name}
              disabled={form.saving}
              onChange={(event) => change({ name: event.target.value })}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor="bank-logo-file">Logo</Label>
            <input
              ref={fileInput}
              id="bank-logo-file"
              type="file"
              accept="image/png,image/jpeg,image/webp"
              className="hidden"
              disabled={busy}
              onChange={(event) => void chooseFile(event)}
            />
            <div className="flex flex-wrap gap-2">
              <Button
                type="button"
                variant="outline"
                disabled={busy}
                isLoading={form.uploading}
                onClick={() => fileInput.current?.click()}
              >
                {form.uploading ? null : <ImageUp aria-hidden />}
                {form.preview ? "Replace logo" : "Upload logo"}
              </Button>
              {form.preview && form.uploadedKey ? (
                <Button type="button" variant="ghost" disabled={busy} onClick={undoReplace}>
                  <Undo2 aria-hidden />
                  Undo replace
                </Button>
              ) : null}
              {form.preview && !form.uploadedKey ? (
                <Button type="button" variant="ghost" disabled={busy} onClick={removeLogo}>
                  <Trash2 aria-hidden />
                  Remove
                </Button>
              ) : null}
            </div>
            {form.preview ? (
              <div className="flex items-center gap-3">
                <img
                  src={form.preview}
                  alt="Bank logo preview"
                  className="size-16 rounded-xl border border-border/60 bg-white object-contain p-1"
                />
                <span className="text-sm text-muted-foreground">Logo ready</span>
              </div>
            ) : (
              <p className="text-sm text-muted-foreground">PNG, JPEG, or WebP.</p>
            )}
          </div>
          {form.error ? (
            <p role="alert" className="text-sm text-destructive">
              {form.error}
            </p>
          ) : null}
          <DialogFooter>
            <Button type="submit" isLoading={form.saving} disabled={!form.name.trim() || form.uploading}>
              {bank ? "Save changes" : "Save bank"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
