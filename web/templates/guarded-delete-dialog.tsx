// A delete confirmation for records whose removal the safety password guards: the
// password is asked for where the workspace requires it, or once the host has asked for
// it, and is sent with the deletion.
import { useState } from "react";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { errorText } from "../app/common/error-text.ts";

export const asksForSafetyPassword = (message: string) => message.toLowerCase().includes("safety password");

export interface GuardedDeleteDialogProps {
  open: boolean;
  title: string;
  description: string;
  // The workspace requires the password for this deletion.
  passwordRequired: boolean;
  remove: (safetyPassword: string | undefined) => Promise<void>;
  onDeleted: () => void;
  onClose: () => void;
  failureFallback: string;
  // Where the text of a failure other than a safety-password refusal goes; inside the
  // dialog when not given.
  reportFailure?: (message: string) => void;
}

export function GuardedDeleteDialog({ open, title, description, passwordRequired, remove, onDeleted, onClose, failureFallback, reportFailure }: GuardedDeleteDialogProps) {
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [passwordAsked, setPasswordAsked] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const showPassword = passwordRequired || passwordAsked;
  const trimmedPassword = password.trim();

  const finish = () => {
    setPassword("");
    setError("");
    setPasswordAsked(false);
    onClose();
  };

  // The dialog stays open, and cannot be closed, until the host has answered.
  const confirm = async () => {
    setDeleting(true);
    setError("");
    try {
      await remove(trimmedPassword || undefined);
    } catch (failure) {
      const message = errorText(failure, failureFallback);
      // A refusal about the safety password (wrong, or too many wrong tries) shows beside
      // the field that asks for it.
      if (asksForSafetyPassword(message)) {
        setPasswordAsked(true);
        setError(message);
      } else if (reportFailure) {
        reportFailure(message);
      } else {
        setError(message);
      }
      setDeleting(false);
      return;
    }
    onDeleted();
    setDeleting(false);
    finish();
  };

  return (
    <ConfirmRemovalDialog
      open={open}
      busy={deleting}
      title={title}
      description={description}
      actionLabel="Delete"
      actionDisabled={!open || deleting || (showPassword && !trimmedPassword)}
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
