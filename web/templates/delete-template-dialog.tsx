// Confirms the removal of a user template (and its override), with the safety password
// where the workspace guards template changes.
import { useQueryClient } from "@tanstack/react-query";
import { deleteTemplate } from "../host/records-api.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import type { ChequeTemplate } from "../app/common/records.ts";
import { GuardedDeleteDialog } from "./guarded-delete-dialog.tsx";
import { invalidate } from "../app/common/query-keys.ts";

export function DeleteTemplateDialog({
  template,
  bankId,
  onClose,
}: {
  template: Pick<ChequeTemplate, "id" | "name"> | null;
  bankId: string;
  onClose: () => void;
}) {
  const queryClient = useQueryClient();
  return (
    <GuardedDeleteDialog
      open={template !== null}
      title="Delete template?"
      description={
        template
          ? `This will remove ${template.name} from your template list.`
          : "This will remove the selected template from your template list."
      }
      passwordRequired={loadWorkspaceProfile()?.safetyPasswordRequired === true}
      remove={async (password) => {
        if (template) await deleteTemplate(template.id, password);
      }}
      onDeleted={() => {
        void invalidate.banks(queryClient);
        void invalidate.bankTemplates(queryClient, bankId);
      }}
      onClose={onClose}
      failureFallback="Failed to delete template."
    />
  );
}
