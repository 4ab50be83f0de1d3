// The dialog that offers an update and shows its installation.
import { LoaderCircle } from "lucide-react";
import { Button } from "../ui/button.tsx";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../ui/alert-dialog.tsx";

export interface UpdateOfferDialogProps {
  description: string;
  error: string | null;
  progress: number | null;
  installing: boolean;
  onLater: () => void;
  onInstall: () => void;
}

export function UpdateOfferDialog({ description, error, progress, installing, onLater, onInstall }: UpdateOfferDialogProps) {
  return (
    <AlertDialog open>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Update available</AlertDialogTitle>
          <AlertDialogDescription>{description}</AlertDialogDescription>
        </AlertDialogHeader>
        {error ? (
          <p className="rounded-md border border-destructive/20 bg-destructive/5 px-3 py-2 text-sm text-destructive">
            {error}
          </p>
        ) : null}
        {progress !== null ? (
          <p className="text-sm text-muted-foreground">{Math.round(progress * 100)}% downloaded</p>
        ) : null}
        <AlertDialogFooter>
          <AlertDialogCancel variant="outline" disabled={installing} onClick={onLater}>
            Later
          </AlertDialogCancel>
          <Button variant="default" type="button" disabled={installing} onClick={onInstall}>
            {installing ? (
              <>
                <LoaderCircle className="animate-spin" />
                Installing update
              </>
            ) : (
              "Install now"
            )}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
