// Confirms the removal of a user bank, which takes its templates and their overrides
// with it on the host; where the workspace guards template changes and the bank holds
// templates, that needs the safety password.
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { deleteBank } from "../host/records-api.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import type { Bank } from "../app/common/records.ts";
import { bankName } from "./bank-logo.tsx";
import { GuardedDeleteDialog } from "./guarded-delete-dialog.tsx";
import { invalidate } from "../app/common/query-keys.ts";

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const holdsTemplates = (bank: Bank) => count(bank.templateCount) > 0 || count(bank.customTemplateCount) > 0;

export function DeleteBankDialog({ bank, onClose }: { bank: Bank | null; onClose: () => void }) {
  const queryClient = useQueryClient();
  return (
    <GuardedDeleteDialog
      open={bank !== null}
      title="Delete bank?"
      description={bank ? `This will remove ${bankName(bank)} from your banks list.` : "This will remove the selected bank from your banks list."}
      passwordRequired={bank !== null && holdsTemplates(bank) && loadWorkspaceProfile()?.safetyPasswordRequired === true}
      remove={async (password) => {
        if (bank) await deleteBank(bank.id, password);
      }}
      onDeleted={() => void invalidate.banks(queryClient)}
      onClose={onClose}
      failureFallback="Failed to delete bank."
      reportFailure={(message) => toast.error(message)}
    />
  );
}
