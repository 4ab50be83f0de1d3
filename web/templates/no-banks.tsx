// Where a bank is chosen but the workspace has none yet (an office whose catalog has not
// arrived, say): the way to add one by hand under Templates & Banks.
import { Plus } from "lucide-react";
import { Button } from "../app/ui/button.tsx";

export function NoBanks({ onAddBank }: { onAddBank?: () => void }) {
  return (
    <div data-slot="no-banks" className="flex flex-col items-start gap-2 text-sm text-muted-foreground">
      <p>No banks found.</p>
      <p>Banks and their cheque templates are added under Templates & Banks.</p>
      {onAddBank ? (
        <Button type="button" variant="outline" onClick={onAddBank}>
          <Plus aria-hidden />
          Add a bank
        </Button>
      ) : null}
    </div>
  );
}
