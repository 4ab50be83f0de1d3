// Confirms the removal of a user template (and its override). Where the workspace
// guards template changes with the safety password, or the host has just asked for
// it, the password is typed here and sent with the deletion.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { deleteTemplate } from "../host/records-api.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import type { ChequeTemplate } from "../app/common/records.ts";
import { banksKey, templatesKey } from "./template-queries.ts";
import { errorText } from "../app/common/error-text.ts";

const asksForSafetyPassword = (message: string) => message.toLowerCase().includes("safety password");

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
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [passwordAsked, setPasswordAsked] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const showPassword = loadWorkspaceProfile()?.safetyPasswordRequired === true || passwordAsked;
  const trimmedPassword = password.trim();

  const finish = () => {
    setPassword("");
    setError("");
    setPasswordAsked(false);
    onClose();
  };

  const confirm = async () => {
    if (!template) return;
    setDeleting(true);
    setError("");
    try {
      await deleteTemplate(template.id, trimmedPassword || undefined);
    } catch (failure) {
      const message = errorText(failure, "Failed to delete template.");
      setError(message);
      if (asksForSafetyPassword(message)) setPasswordAsked(true);
      setDeleting(false);
      return;
    }
    void queryClient.invalidateQueries({ queryKey: banksKey });
    void queryClient.invalidateQueries({ queryKey: templatesKey(bankId) });
    setDeleting(false);
    finish();
  };

  return (
    <ConfirmRemovalDialog
      open={template !== null}
      busy={deleting}
      title="Delete template?"
      description={
        template
          ? `This will remove ${template.name} from your template list.`
          : "This will remove the selected template from your template list."
      }
      actionLabel="Delete"
      actionDisabled={!template || deleting || (showPassword && !trimmedPassword)}
      onConfirm={() => void confirm()}
      onClose={finish}
    >
      {showPassword ? (
        <div className="grid gap-2">
          <Label htmlFor="delete-safety-password">Safety password</Label>
          <Input
            id="delete-safety-password"
            type="password"
            maxLength={128}
            autoComplete="current-password"
            placeholder="Enter the safety password"
            value={password}
            disabled={deleting}
            onChange={(event) => setPassword(event.target.value)}
          />
        </div>
      ) : null}
      {error ? (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      ) : null}
    </ConfirmRemovalDialog>
  );
}
