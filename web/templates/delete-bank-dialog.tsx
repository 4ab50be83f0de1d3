// Confirms the removal of a user bank, which takes its templates and their overrides
// with it on the host.
import { useState, type MouseEvent } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { deleteBank } from "../host/records-api.ts";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../app/ui/alert-dialog.tsx";
import { bankName } from "./bank-logo.tsx";
import { errorText } from "./error-box.tsx";
import type { Bank } from "./template-model.ts";
import { banksKey } from "./template-queries.ts";

export function DeleteBankDialog({ bank, onClose }: { bank: Bank | null; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [deleting, setDeleting] = useState(false);

  // The dialog stays open, and cannot be closed, until the host has answered.
  const confirm = async (event: MouseEvent) => {
    event.preventDefault();
    if (!bank) return;
    setDeleting(true);
    try {
      await deleteBank(bank.id);
    } catch (error) {
      toast.error(errorText(error, "Failed to delete bank."));
      setDeleting(false);
      return;
    }
    void queryClient.invalidateQueries({ queryKey: banksKey });
    setDeleting(false);
    onClose();
  };

  return (
    <AlertDialog
      open={bank !== null}
      onOpenChange={(open) => {
        if (!open && !deleting) onClose();
      }}
    >
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Delete bank?</AlertDialogTitle>
          <AlertDialogDescription>
            {bank
              ? `This will remove ${bankName(bank)} from your banks list.`
              : "This will remove the selected bank from your banks list."}
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel disabled={deleting}>Cancel</AlertDialogCancel>
          <AlertDialogAction variant="destructive" disabled={deleting} onClick={(event) => void confirm(event)}>
            Delete
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
