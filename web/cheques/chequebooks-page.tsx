// "Your Chequebooks": pick the chequebook to print from, or add, edit and remove one.
// With no chequebook yet the page is the add form itself.
import { startTransition, useEffect, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import type { Chequebook } from "../app/common/records.ts";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { Button } from "../app/ui/button.tsx";
import { createChequebook, deleteChequebook, updateChequebook } from "../host/records-api.ts";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { ChequebookCard, chequebookTitle } from "./chequebook-card.tsx";
import { ChequebookForm } from "./chequebook-form.tsx";
import { chequebooksQuery, type StoredChequebook } from "./chequebook-model.ts";
import { chequebookChequesQuery } from "./general-cheque-queries.ts";
import { errorText } from "../app/common/error-text.ts";
import { invalidate } from "../app/common/query-keys.ts";

type Step = { kind: "list" } | { kind: "add" } | { kind: "edit"; chequebook: StoredChequebook };

function RemoveChequebookDialog({
  chequebook,
  removing,
  onConfirm,
  onClose,
}: {
  chequebook: StoredChequebook | null;
  removing: boolean;
  onConfirm: () => void;
  onClose: () => void;
}) {
  return (
    <ConfirmRemovalDialog
      open={chequebook !== null}
      busy={removing}
      title="Remove chequebook?"
      description={`This will remove ${chequebook ? chequebookTitle(chequebook) : ""} from your saved chequebooks.`}
      actionLabel="Remove"
      onConfirm={onConfirm}
      onClose={onClose}
    />
  );
}

export function ChequebooksPage({
  onOpenChequebook,
  onAddBank,
}: {
  onOpenChequebook: (chequebook: Chequebook) => void;
  onAddBank?: () => void;
}) {
  const queryClient = useQueryClient();
  const { data, error, isPending } = useQuery(chequebooksQuery());
  const [step, setStep] = useState<Step>({ kind: "list" });
  const [saving, setSaving] = useState(false);
  const [removal, setRemoval] = useState<StoredChequebook | null>(null);
  const [removing, setRemoving] = useState(false);

  // The entry page's code is fetched while the user chooses, so that a press waits only for
  // the chequebook's cheques. A failure here is left to the press, which loads it again.
  const hasChequebooks = (data?.length ?? 0) > 0;
  useEffect(() => {
    if (hasChequebooks) import("./general-cheque-entry.tsx").catch(() => {});
  }, [hasChequebooks]);

  // A refused save keeps the form as it was; only the busy state ends.
  const save = async (request: () => Promise<unknown>) => {
    setSaving(true);
    try {
      await request();
    } catch (failure) {
      console.error("Failed to save chequebook.", failure);
      setSaving(false);
      return;
    }
    await invalidate.chequebooks(queryClient);
    setSaving(false);
    setStep({ kind: "list" });
  };

  const remove = async () => {
    if (!removal) return;
    setRemoving(true);
    try {
      await deleteChequebook(removal.id);
    } catch (failure) {
      console.error("Failed to remove chequebook.", failure);
      setRemoving(false);
      return;
    }
    void invalidate.chequebooks(queryClient);
    setRemoving(false);
    setRemoval(null);
  };

  if (isPending) return <LoadingScreen title="Your Chequebooks" />;

  const backToList = () => setStep({ kind: "list" });
  const chequebooks = data ?? [];
  if (step.kind === "add" || chequebooks.length === 0) {
    return (
      <ChequebookForm
        key="add"
        isSaving={saving}
        showBackActions={chequebooks.length > 0}
        onAddBank={onAddBank}
        onCreate={(chequebook) => void save(() => createChequebook(chequebook))}
        onUpdate={() => {}}
        onBack={backToList}
      />
    );
  }
  if (step.kind === "edit") {
    return (
      <ChequebookForm
        key={`edit:${step.chequebook.id}`}
        mode="edit"
        chequebook={step.chequebook}
        isSaving={saving}
        onAddBank={onAddBank}
        onCreate={() => {}}
        onUpdate={(chequebook) => void save(() => updateChequebook(chequebook))}
        onBack={backToList}
      />
    );
  }

  return (
    <main data-slot="chequebooks-page" className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      <header className="flex flex-wrap items-center justify-between gap-3 rounded-[2rem] border border-theme-100/80 bg-white/70 p-5 md:p-6">
        <h1 className="min-w-0 text-2xl font-semibold tracking-[-0.03em]">Choose your chequebook to print cheque</h1>
        <Button type="button" onClick={() => setStep({ kind: "add" })}>
          <Plus aria-hidden />
          Add chequebook
        </Button>
      </header>
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      <ul aria-label="Chequebooks" className="grid grid-cols-1 gap-5 md:grid-cols-3">
        {chequebooks.map((chequebook, index) => (
          <ChequebookCard
            key={`${index}:${chequebook.id}`}
            chequebook={chequebook}
            // Handed on whole; a record without numbers is read as having no range. As a
            // transition, this page stays until the entry page has loaded, instead of a blank
            // placeholder that React would hold for at least 300 ms. The entry's longest wait,
            // reading every cheque of the chequebook, starts with the press, beside its code.
            onOpen={() => {
              void queryClient.prefetchQuery(chequebookChequesQuery(chequebook.id));
              startTransition(() => onOpenChequebook(chequebook as Chequebook));
            }}
            onEdit={() => setStep({ kind: "edit", chequebook })}
            onRemove={() => setRemoval(chequebook)}
          />
        ))}
      </ul>
      <RemoveChequebookDialog
        chequebook={removal}
        removing={removing}
        onConfirm={() => void remove()}
        onClose={() => setRemoval(null)}
      />
    </main>
  );
}
