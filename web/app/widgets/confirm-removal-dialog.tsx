// The confirmation asked before a record is removed. While the removal runs (`busy`) the
// dialog cannot be closed, so its answer is never lost.
import type { ReactNode } from "react";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../ui/alert-dialog.tsx";

export function ConfirmRemovalDialog({
  open,
  busy,
  title,
  description,
  actionLabel,
  actionDisabled = busy,
  onConfirm,
  onClose,
  children,
}: {
  open: boolean;
  busy: boolean;
  title: string;
  description: string;
  actionLabel: string;
  actionDisabled?: boolean;
  onConfirm: () => void;
  onClose: () => void;
  // Anything asked besides the yes or no, shown above the buttons.
  children?: ReactNode;
}) {
  return (
    <AlertDialog
      open={open}
      onOpenChange={(next) => {
        if (!next && !busy) onClose();
      }}
    >
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          <AlertDialogDescription>{description}</AlertDialogDescription>
        </AlertDialogHeader>
        {children}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={busy}>Cancel</AlertDialogCancel>
          <AlertDialogAction
            variant="destructive"
            disabled={actionDisabled}
            onClick={(event) => {
              // The action closes nothing itself: the caller closes once the removal is done.
              event.preventDefault();
              onConfirm();
            }}
          >
            {actionLabel}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
