// Adds or edits one chequebook: its bank, account number, optional cheque-number range
// and a template of the chosen bank.
import { useState, type FormEvent, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowLeft, Check, Loader } from "lucide-react";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { Badge } from "../app/ui/badge.tsx";
import { Button } from "../app/ui/button.tsx";
import { cn } from "../app/ui/cn.ts";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { banksQuery, templatesQuery } from "../templates/template-queries.ts";
import { templateCardLayout, templateSizeLabel, useNaturalSizes, type TemplateCardLayout } from "../templates/template-size.ts";
import { NoBanks } from "../templates/no-banks.tsx";
import { BankPicker } from "./bank-picker.tsx";
import {
  canSubmit,
  chequebookFields,
  leavesOf,
  storedNumber,
  type ChequebookFields,
  type ChequebookUpdate,
  type StoredChequebook,
} from "./chequebook-model.ts";
import { errorText } from "../app/common/error-text.ts";

export type EditedChequebook = Pick<
  StoredChequebook,
  "id" | "bankId" | "templateId" | "accountNumber" | "startingChequeNumber" | "endingChequeNumber" | "chequeLeafCount"
>;

export interface ChequebookFormProps {
  mode?: "create" | "edit";
  chequebook?: EditedChequebook;
  isSaving: boolean;
  showBackActions?: boolean;
  onCreate: (chequebook: ChequebookFields) => void;
  onUpdate: (chequebook: ChequebookUpdate) => void;
  onBack: () => void;
  // Leads to Templates & Banks when there is no bank to choose.
  onAddBank?: () => void;
}

const numberText = (value: unknown) => {
  const number = storedNumber(value);
  return number === null ? "" : String(number);
};

function TemplateCard({
  template,
  layout,
  chosen,
  onChoose,
}: {
  template: ChequeTemplate;
  layout: TemplateCardLayout;
  chosen: boolean;
  onChoose: () => void;
}) {
  const width = `min(${layout.widthPx}px, 100%)`;
  return (
    <li data-slot="template-card" style={{ width, flexBasis: width }}>
      <button
        type="button"
        aria-label={template.name}
        aria-pressed={chosen}
        onClick={onChoose}
        className={cn(
          "flex w-full flex-col gap-2 rounded-[1.5rem] p-1.5 text-left outline-none focus-visible:ring-3 focus-visible:ring-ring/50",
          chosen ? "bg-theme-50 ring-2 ring-theme-600" : "hover:bg-muted/60",
        )}
      >
        <span
          className="relative block w-full overflow-hidden rounded-[1.25rem] border border-border/60 bg-white"
          style={{ aspectRatio: layout.aspectRatio }}
        >
          <img src={template.imageUrl} alt={template.name} className="absolute inset-0 size-full object-fill" />
          {chosen ? (
            <span
              data-slot="template-check"
              className="absolute top-2 right-2 flex size-6 items-center justify-center rounded-full bg-theme-700 text-white"
            >
              <Check aria-hidden className="size-4" />
            </span>
          ) : null}
        </span>
        <span className="flex flex-col gap-0.5 px-1">
          {/* The badge stays off the picture, whose corners hold the bank's name. */}
          <span className="flex items-start gap-1.5">
            <span className="line-clamp-2 text-sm font-medium break-words">{template.name}</span>
            {template.source === "user" ? (
              <Badge variant="secondary" className="shrink-0">
                Custom
              </Badge>
            ) : null}
          </span>
          <span className="text-[0.7rem] tracking-[0.08em] text-muted-foreground uppercase">
            {templateSizeLabel(template)}
          </span>
        </span>
      </button>
    </li>
  );
}

function TemplateChoice({
  bank,
  templates,
  error,
  loading,
  chosenId,
  onChoose,
}: {
  bank: Bank | null;
  templates: ChequeTemplate[] | undefined;
  error: unknown;
  loading: boolean;
  chosenId: string;
  onChoose: (templateId: string) => void;
}) {
  const list = templates ?? [];
  const naturals = useNaturalSizes(list);
  if (!bank) {
    return <p className="text-sm text-muted-foreground">Select a bank first to load its cheque templates.</p>;
  }
  return (
    <div className="flex flex-col gap-3">
      {error ? <ErrorBox message={errorText(error, String(error))} /> : null}
      {loading ? (
        <Loader role="status" aria-label="Loading cheque templates" className="size-6 animate-spin text-primary" />
      ) : null}
      {list.length > 0 ? (
        <ul aria-label="Cheque templates" className="flex flex-wrap items-start gap-4">
          {list.map((template, index) => (
            <TemplateCard
              key={`${index}:${template.id}`}
              template={template}
              layout={templateCardLayout(template, list, naturals)}
              chosen={template.id === chosenId}
              onChoose={() => onChoose(template.id)}
            />
          ))}
        </ul>
      ) : null}
      {!loading && !error && list.length === 0 ? (
        <p className="text-sm text-muted-foreground">No cheque templates found for this bank.</p>
      ) : null}
    </div>
  );
}

function Step({ htmlFor, title, optional, children }: {
  htmlFor?: string;
  title: string;
  optional?: boolean;
  children: ReactNode;
}) {
  return (
    <div className="flex min-w-0 flex-col gap-2">
      <Label htmlFor={htmlFor} className="leading-snug">
        {title}
        {optional ? <span className="font-normal text-muted-foreground">(optional)</span> : null}
      </Label>
      {children}
    </div>
  );
}

export function ChequebookForm({
  mode = "create",
  chequebook,
  isSaving,
  showBackActions = true,
  onCreate,
  onUpdate,
  onBack,
  onAddBank,
}: ChequebookFormProps) {
  const editing = mode === "edit" && chequebook !== undefined;
  const banks = useQuery(banksQuery());
  const [bankId, setBankId] = useState<string | null>(editing ? chequebook.bankId : null);
  const [chosenTemplateId, setTemplateId] = useState(editing ? (chequebook.templateId ?? "") : "");
  const [accountNumber, setAccountNumber] = useState(editing ? (chequebook.accountNumber ?? "") : "");
  const [startText, setStartText] = useState(editing ? numberText(chequebook.startingChequeNumber) : "");
  const [endText, setEndText] = useState(editing ? numberText(chequebook.endingChequeNumber) : "");

  // An edited chequebook's bank counts as chosen once the bank list holds it.
  const bank = (bankId !== null && banks.data?.find((each) => each.id === bankId)) || null;
  const templates = useQuery({ ...templatesQuery(bank?.id ?? ""), enabled: bank !== null });

  // A template that its bank no longer has does not count as chosen.
  const templateGone =
    templates.data !== undefined && !templates.error && !templates.data.some((template) => template.id === chosenTemplateId);
  const templateId = templateGone ? "" : chosenTemplateId;

  if (banks.isPending) return <LoadingScreen title="Add Chequebook" />;

  const draft = {
    bankId: bank?.id ?? null,
    templateId,
    accountNumber,
    startText,
    endText,
    storedLeafCount: editing ? storedNumber(chequebook.chequeLeafCount) : null,
  };
  const leaves = leavesOf(draft);
  const ready = canSubmit(draft);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!ready || isSaving) return;
    const fields = chequebookFields(draft);
    if (editing) onUpdate({ chequebookId: chequebook.id, ...fields });
    else onCreate(fields);
  };

  const chooseBank = (chosen: Bank) => {
    setBankId(chosen.id);
    setTemplateId("");
  };

  return (
    <main data-slot="chequebook-form" className="mx-auto flex w-full max-w-[72rem] flex-col gap-5 px-4 pt-6 pb-28">
      <form
        onSubmit={submit}
        className="flex flex-col gap-6 rounded-[2rem] border border-theme-100/80 bg-white/80 p-5 theme-soft-shadow md:p-7"
      >
        <header className="flex flex-wrap items-start justify-between gap-3">
          <div className="flex min-w-0 flex-col gap-1">
            <h1 className="text-2xl font-semibold tracking-[-0.03em]">
              {editing ? "Edit Chequebook" : "Add Chequebook"}
            </h1>
            <p className="text-sm text-muted-foreground">Enter the chequebook details</p>
          </div>
          {showBackActions ? (
            <Button type="button" variant="outline" onClick={onBack}>
              <ArrowLeft aria-hidden />
              Back
            </Button>
          ) : null}
        </header>

        <div className="grid gap-5 md:grid-cols-2">
          <Step htmlFor="chequebook-bank" title="1. Bank">
            <BankPicker id="chequebook-bank" banks={banks.data ?? []} chosen={bank} onChoose={chooseBank} />
            {banks.isSuccess && banks.data.length === 0 ? <NoBanks onAddBank={onAddBank} /> : null}
          </Step>
          <Step htmlFor="chequebook-account" title="2. Account Number">
            <Input
              id="chequebook-account"
              placeholder="Enter account number"
              value={accountNumber}
              onChange={(event) => setAccountNumber(event.target.value)}
            />
          </Step>
          <Step htmlFor="chequebook-start" title="3. Starting Cheque Number" optional>
            <Input
              id="chequebook-start"
              type="number"
              min={1}
              step={1}
              placeholder="Starting cheque no."
              value={startText}
              onChange={(event) => setStartText(event.target.value)}
            />
          </Step>
          <Step htmlFor="chequebook-end" title="4. Ending Cheque Number" optional>
            <Input
              id="chequebook-end"
              type="number"
              min={1}
              step={1}
              placeholder="Ending cheque no."
              value={endText}
              onChange={(event) => setEndText(event.target.value)}
            />
          </Step>
          <div data-slot="cheque-leaves" className="flex flex-col gap-1 rounded-[1.375rem] bg-muted/60 px-4 py-3 md:col-span-2">
            <span className="text-xs font-medium tracking-[0.08em] text-muted-foreground uppercase">Cheque Leaves</span>
            <span className={cn("text-sm", leaves === null ? "text-muted-foreground" : "text-lg font-semibold")}>
              {leaves === null ? "Set a cheque range to calculate" : leaves}
            </span>
          </div>
        </div>

        <section aria-label="5. Cheque Template" className="flex flex-col gap-3">
          <h2 className="text-sm font-medium">5. Cheque Template</h2>
          <TemplateChoice
            bank={bank}
            templates={templates.data}
            error={templates.error}
            loading={bank !== null && templates.isPending}
            chosenId={templateId}
            onChoose={setTemplateId}
          />
        </section>

        <footer className="flex flex-wrap justify-end gap-3 border-t pt-5">
          {showBackActions ? (
            <Button type="button" variant="outline" onClick={onBack}>
              Cancel
            </Button>
          ) : null}
          <Button type="submit" disabled={!ready} isLoading={isSaving}>
            {editing ? "Save chequebook" : "Create chequebook"}
          </Button>
        </footer>
      </form>
      {banks.error ? <ErrorBox message={errorText(banks.error, String(banks.error))} /> : null}
    </main>
  );
}
