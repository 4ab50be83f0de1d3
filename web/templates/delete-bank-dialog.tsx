// Confirms the removal of a user bank, which takes its templates and their overrides
// with it on the host.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { deleteBank } from "../host/records-api.ts";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { bankName } from "./bank-logo.tsx";
import type { Bank } from "../app/common/records.ts";
import { banksKey } from "./template-queries.ts";
import { errorText } from "../app/common/error-text.ts";

export function DeleteBankDialog({ bank, onClose }: { bank: Bank | null; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [deleting, setDeleting] = useState(false);

  // The dialog stays open, and cannot be closed, until the host has answered.
  const confirm = async () => {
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
    <ConfirmRemovalDialog
      open={bank !== null}
      busy={deleting}
      title="Delete bank?"
      description={
        bank
          ? `This will remove ${bankName(bank)} from your banks list.`
          : "This will remove the selected bank from your banks list."
      }
      actionLabel="Delete"
      onConfirm={() => void confirm()}
      onClose={onClose}
    />
  );
}
