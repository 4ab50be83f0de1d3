// Shown instead of the cheque entry when the chequebook's bank or template is gone: nothing
// can be drawn or printed on it, and a saved cheque of it stays as stored.
import { ArrowLeft } from "lucide-react";
import { Button } from "../app/ui/button.tsx";
import { removedPartText, type RemovedPart } from "./chequebook-model.ts";

export function RemovedChequebookNotice({
  removed,
  savedCheque,
  onBack,
}: {
  removed: RemovedPart;
  savedCheque: boolean;
  onBack: () => void;
}) {
  return (
    <main data-slot="removed-chequebook" className="mx-auto flex w-full max-w-[48rem] flex-col gap-4 px-4 pt-6 pb-28">
      <section
        role="alert"
        className="flex flex-col items-start gap-3 rounded-[1.75rem] border border-theme-100/80 bg-white/80 p-6 theme-soft-shadow"
      >
        <h1 className="text-xl font-semibold tracking-[-0.02em]">This chequebook cannot be used</h1>
        <p className="text-sm">{removedPartText[removed]}</p>
        <p className="text-sm text-muted-foreground">
          {savedCheque ? "The saved cheque is kept as it is. " : ""}
          Edit the chequebook under Your Chequebooks to choose another bank and template.
        </p>
        <Button type="button" variant="outline" onClick={onBack}>
          <ArrowLeft aria-hidden />
          Back
        </Button>
      </section>
    </main>
  );
}
