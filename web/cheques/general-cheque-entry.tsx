// One cheque of a chequebook: payee, number, payment details, remark, crossing and dates;
// saved as a general cheque, drawn on the chequebook's template and printed.
import { lazy, Suspense, useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { ArrowLeft, Eye, FileSpreadsheet, PenLine, Printer, ReceiptText, RotateCcw, Save, Trash2 } from "lucide-react";
import { ConfirmRemovalDialog } from "../app/widgets/confirm-removal-dialog.tsx";
import { DatePicker } from "../app/widgets/date-picker.tsx";
import { errorText } from "../app/common/error-text.ts";
import { PayeeCombobox } from "../app/widgets/payee-combobox.tsx";
import { filterPayees, normalizeName } from "../app/common/names.ts";
import type { Chequebook, Payee } from "../app/common/records.ts";
import { Button } from "../app/ui/button.tsx";
import { CrossingSelect } from "../app/ui/crossing-select.tsx";
import { Input } from "../app/ui/input.tsx";
import type { WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { deleteGeneralCheque, saveGeneralCheque } from "../host/records-api.ts";
import { useChequePrintTarget } from "../printing/cheque-print-target.ts";
import { PrintDeck } from "../printing/print-deck.tsx";
import { usePrintFlag } from "../printing/print-flag.ts";
import { PaymentVoucherDialog } from "../vouchers/voucher-dialog.tsx";
import { useJobTemplate } from "../jobs/use-job-template.ts";
import type { PendingOverride } from "../templates/override-editor/template-override-dialog.tsx";
import { generateCheques, type GeneratedCheque } from "../app/cheque-maths/schedules.ts";
import { BankLogo, bankName } from "../templates/bank-logo.tsx";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { type Bank, type ChequeTemplate } from "../app/common/records.ts";
import { overrideQuery } from "../templates/template-queries.ts";
import { templateSizeLabel } from "../templates/template-size.ts";
import { chequebooksQuery, removedPart } from "./chequebook-model.ts";
import { ChequeNumberPicker } from "./cheque-number-picker.tsx";
import { ChequePreviewDialog } from "./cheque-preview-dialog.tsx";
import {
  chequeNumberRange,
  chequeSaveBody,
  chosenChequeNumber,
  formFromCheque,
  matchingSavedPayee,
  newChequeForm,
  paymentDetailsOf,
  printedPayeeName,
  rowsFromImport,
  shownChequeNumber,
  suggestChequeNumber,
  totalOf,
  usedChequeNumbers,
  type ChequeForm,
  type StoredGeneralCheque,
} from "./general-cheque-model.ts";
import { chequebookChequesQuery } from "./general-cheque-queries.ts";
import { PaymentDetailsTable } from "./payment-details-table.tsx";
import { RemovedChequebookNotice } from "./removed-chequebook-notice.tsx";
import { invalidate } from "../app/common/query-keys.ts";
import { Field } from "../app/widgets/form-field.tsx";

// The editor and the spreadsheet reader are large: fetched when first opened, so the page
// itself shows at once.
const TemplateOverrideDialog = lazy(() =>
  import("../templates/override-editor/template-override-dialog.tsx").then((module) => ({ default: module.TemplateOverrideDialog })),
);
const PaymentDetailImportDialog = lazy(() =>
  import("../jobs/import/payment-detail-import-dialog.tsx").then((module) => ({ default: module.PaymentDetailImportDialog })),
);

export interface GeneralChequeEntryProps {
  chequebook: Chequebook;
  registration: WorkspaceProfile;
  payees: Payee[];
  initialCheque: unknown;
  onSavePayee: (values: { name: string; phone: string; address: string }) => Promise<boolean>;
  onBack: () => void;
}

const crossingShown = (template: ChequeTemplate) =>
  Array.isArray(template.fields) && template.fields.some((field) => field.key === "crossing" && field.visible);

export function chequeToDraw(template: ChequeTemplate, form: ChequeForm, amount: string): GeneratedCheque {
  return generateCheques({
    template,
    payee: printedPayeeName(form),
    crossing: form.crossing,
    memo: form.memo,
    currencyCode: template.currency,
    decimalPlaces: template.decimalPlaces,
    amountInput: amount,
    mode: "repeat",
    frequency: "1m",
    chequeCount: 1,
    startDate: form.chequeDate,
  })[0];
}

function DateField({ id, label, value, onChange }: { id: string; label: string; value: string; onChange: (text: string) => void }) {
  return (
    <div role="group" aria-labelledby={id} className="flex min-w-0 flex-col gap-1.5">
      <span id={id} className="text-sm leading-none font-medium">
        {label}
      </span>
      <DatePicker value={value} onChange={onChange} />
    </div>
  );
}

// A saved cheque carries its own copies of the bank and template; whether they are still
// there is the chequebook list's answer.
export function GeneralChequeEntry(props: GeneralChequeEntryProps) {
  const { chequebook, initialCheque, onBack } = props;
  const savedCheque = initialCheque != null;
  const chequebooks = useQuery({ ...chequebooksQuery(), enabled: savedCheque });
  const listed = savedCheque ? chequebooks.data?.find((each) => each.id === chequebook.id) : undefined;
  const removed = removedPart(chequebook) ?? (listed ? removedPart(listed) : null);
  if (removed) return <RemovedChequebookNotice removed={removed} savedCheque={savedCheque} onBack={onBack} />;
  return <ChequeEntryForm {...props} bank={chequebook.bank as Bank} template={chequebook.template as ChequeTemplate} />;
}

function ChequeEntryForm({
  chequebook,
  bank,
  template,
  registration,
  payees,
  initialCheque,
  onSavePayee,
  onBack,
}: GeneralChequeEntryProps & { bank: Bank; template: ChequeTemplate }) {
  const queryClient = useQueryClient();
  const loaded = initialCheque as StoredGeneralCheque | null;
  const [form, setForm] = useState<ChequeForm>(() => (loaded ? formFromCheque(loaded) : newChequeForm()));
  const [payeeOpen, setPayeeOpen] = useState(false);
  const [payeeQuery, setPayeeQuery] = useState("");
  const [saving, setSaving] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [confirm, setConfirm] = useState<"delete" | "reset" | null>(null);
  const [dialog, setDialog] = useState<"override" | "import" | "voucher" | null>(null);
  const [pendingOverride, setPendingOverride] = useState<PendingOverride | null>(null);
  const voucherPrint = usePrintFlag();
  const [deleting, setDeleting] = useState(false);
  const { printTarget, printCheques } = useChequePrintTarget();

  // The bank's current copy of the template with its current override, as the job editor
  // draws it; a failed override read stops printing rather than print without it.
  const templateState = useJobTemplate(bank.id, template, pendingOverride);
  const effective = templateState.effectiveTemplate;
  const override = useQuery(overrideQuery(template.id));
  const templateReady = override.isSuccess && !templateState.isLoading;

  const needsList = chequebook.startingChequeNumber == null || chequebook.endingChequeNumber == null;
  const chequebooks = useQuery({ ...chequebooksQuery(), enabled: needsList });
  const listed = chequebooks.data?.find((each) => each.id === chequebook.id);
  const range = chequeNumberRange(chequebook, listed);
  const cheques = useQuery(chequebookChequesQuery(chequebook.id));
  const used = useMemo(() => usedChequeNumbers(cheques.data ?? [], form.savedId), [cheques.data, form.savedId]);
  // No suggestion before every page of the chequebook's cheques is in, and none from a
  // list kept since an earlier visit while it is read again.
  const suggestion = cheques.isSuccess && !cheques.isFetching ? suggestChequeNumber(range, used) : null;

  // A new cheque stands on the suggested number until one is picked ("No cheque number"
  // included); a loaded cheque keeps its own, also when it has none and after "Reset".
  const chosenNumber = shownChequeNumber(form.chosenNumber, loaded ? null : suggestion);

  const set = <K extends keyof ChequeForm>(key: K, value: ChequeForm[K]) => setForm((current) => ({ ...current, [key]: value }));
  const amount = totalOf(form.rows, effective.decimalPlaces);
  const cheque = chequeToDraw(effective, form, amount);
  const normalizedPayee = normalizeName(form.payee);

  const refreshCheques = () => invalidate.generalCheques(queryClient);

  const save = async (): Promise<boolean> => {
    setSaving(true);
    try {
      const body = chequeSaveBody({ ...form, chosenNumber }, { chequebook: { id: chequebook.id, bank }, template: effective, payees, range });
      const answer = await saveGeneralCheque(body);
      const saved = answer?.cheque;
      if (saved) {
        setForm((current) => ({
          ...current,
          savedId: saved.id,
          chosenNumber: Number.isInteger(saved.chequeNumber) ? String(saved.chequeNumber) : "",
        }));
      }
      void refreshCheques();
      return true;
    } catch (failure) {
      toast.error(errorText(failure, "Failed to save cheque."));
      return false;
    } finally {
      setSaving(false);
    }
  };

  const saveCheque = async () => {
    if (await save()) toast.success("Cheque saved.");
  };

  const print = async () => {
    if (!(await save())) return;
    setPreviewOpen(true);
    try {
      await printCheques("all");
    } catch (failure) {
      toast.error(errorText(failure, "Failed to print cheque."));
    }
  };

  const remove = async () => {
    setDeleting(true);
    try {
      if (!form.savedId) throw new Error("Save the cheque before deleting it.");
      await deleteGeneralCheque(form.savedId);
      void refreshCheques();
      toast.success("Cheque deleted.");
      setConfirm(null);
      onBack();
    } catch (failure) {
      toast.error(errorText(failure, "Failed to delete cheque."));
    } finally {
      setDeleting(false);
    }
  };

  const reset = () => {
    setForm(newChequeForm());
    setPayeeQuery("");
    setConfirm(null);
  };

  const printVoucher = () => {
    voucherPrint.print().catch((failure: unknown) => toast.error(errorText(failure, "The voucher could not be printed.")));
  };
  const dialogProps = (name: "override" | "import" | "voucher") => ({
    open: dialog === name,
    onOpenChange: (open: boolean) => setDialog(open ? name : null),
  });

  const busy = saving || deleting;
  return (
    <main data-slot="general-cheque-entry" className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      <div role="toolbar" aria-label="Cheque actions" className="flex flex-wrap items-center gap-2 print:hidden">
        <Button type="button" variant="outline" onClick={onBack}>
          <ArrowLeft aria-hidden />
          Back
        </Button>
        <Button type="button" variant="outline" onClick={() => setConfirm("reset")} disabled={busy}>
          <RotateCcw aria-hidden />
          Reset
        </Button>
        <Button type="button" variant="outline" onClick={() => setDialog("override")} disabled={!templateReady}>
          <PenLine aria-hidden />
          Edit Template
        </Button>
        <Button type="button" variant="outline" onClick={() => setDialog("voucher")} disabled={!templateReady}>
          <ReceiptText aria-hidden />
          Payment Voucher
        </Button>
        <Button type="button" variant="outline" onClick={() => setDialog("import")}>
          <FileSpreadsheet aria-hidden />
          Excel Import
        </Button>
        <span className="flex-1" />
        <Button type="button" variant="outline" onClick={() => setPreviewOpen(true)} disabled={!templateReady}>
          <Eye aria-hidden />
          View
        </Button>
        {/* The save stores the template with its adjustments: it waits for them as Print does. */}
        <Button type="button" variant="outline" onClick={() => void saveCheque()} disabled={busy || !templateReady}>
          <Save aria-hidden />
          Save
        </Button>
        <Button type="button" onClick={() => void print()} disabled={busy || !templateReady}>
          <Printer aria-hidden />
          Print
        </Button>
        <Button type="button" variant="destructive" onClick={() => setConfirm("delete")} disabled={!form.savedId || deleting}>
          <Trash2 aria-hidden />
          Delete
        </Button>
      </div>

      {override.isError ? (
        <ErrorBox message={`The template's adjustments could not be loaded: ${errorText(override.error, "unknown error")}`} />
      ) : null}
      {cheques.isError ? (
        <ErrorBox message={`Cheque numbers in use could not be loaded: ${errorText(cheques.error, "unknown error")}`} />
      ) : null}

      <section aria-label="Cheque details" className="grid grid-cols-1 gap-4 rounded-[1.75rem] border border-theme-100/80 bg-white/80 p-4 md:grid-cols-3 xl:grid-cols-6">
        <Field label="Bank">
          <span className="flex h-9 min-w-0 items-center gap-2">
            <BankLogo bank={bank} className="h-9 w-12" />
            <span className="truncate text-sm">{bankName(bank)}</span>
          </span>
        </Field>
        <Field label="Template" htmlFor="cheque-template">
          <Input id="cheque-template" readOnly value={`${effective.name} (${templateSizeLabel(effective)})`} />
        </Field>
        <Field label="Payee" htmlFor="pay-to">
          <PayeeCombobox
            payees={payees}
            filteredPayees={filterPayees(payees, payeeQuery)}
            isOpen={payeeOpen}
            setIsOpen={setPayeeOpen}
            normalizedPayee={normalizedPayee}
            payeeQuery={payeeQuery}
            setPayeeQuery={setPayeeQuery}
            selectedSavedPayeeId={matchingSavedPayee(payees, form.payee)?.id ?? ""}
            setPayee={(name) => setForm((current) => ({ ...current, payee: name, payeeName: name }))}
            onSavePayee={({ name }) => onSavePayee({ name, phone: "", address: "" })}
          />
        </Field>
        <Field label="Payee Name" htmlFor="payee-name">
          <Input
            id="payee-name"
            placeholder="Enter payee name to print"
            value={form.payeeName}
            onChange={(event) => set("payeeName", event.target.value)}
          />
        </Field>
        <Field label="Cheque No" htmlFor="cheque-number">
          <ChequeNumberPicker id="cheque-number" range={range} value={chosenNumber} onChange={(text) => set("chosenNumber", text)} />
        </Field>
        <Field label="Voucher No" htmlFor="voucher-number">
          <Input
            id="voucher-number"
            inputMode="numeric"
            placeholder="Enter voucher number"
            value={form.voucherNo}
            onChange={(event) => set("voucherNo", event.target.value.replace(/\D/g, ""))}
          />
        </Field>
        {crossingShown(effective) ? (
          <Field label="Crossing" htmlFor="cheque-crossing">
            <CrossingSelect id="cheque-crossing" value={form.crossing} onChange={(value) => set("crossing", value)} />
          </Field>
        ) : null}
        <Field label="Remark (Memo)" htmlFor="cheque-memo">
          <Input id="cheque-memo" placeholder="Enter remark to print" value={form.memo} onChange={(event) => set("memo", event.target.value)} />
        </Field>
        <Field label="Amount" htmlFor="cheque-amount">
          <Input
            id="cheque-amount"
            readOnly
            aria-describedby="cheque-amount-hint"
            placeholder="0.00"
            value={amount}
            className="cursor-default border-dashed border-theme-200 bg-transparent text-right tabular-nums focus-visible:ring-0"
          />
          <span id="cheque-amount-hint" className="text-xs text-muted-foreground">
            Total of the payment details
          </span>
        </Field>
        <DateField id="issue-date-label" label="Issue Date" value={form.issueDate} onChange={(text) => set("issueDate", text)} />
        <DateField id="cheque-date-label" label="Cheque Date" value={form.chequeDate} onChange={(text) => set("chequeDate", text)} />
      </section>

      <PaymentDetailsTable rows={form.rows} decimalPlaces={effective.decimalPlaces} total={amount} onChange={(rows) => set("rows", rows)} />

      <ChequePreviewDialog
        open={previewOpen}
        onOpenChange={setPreviewOpen}
        template={effective}
        cheque={cheque}
        printDisabled={busy}
        onPrint={() => void print()}
      />
      <ConfirmRemovalDialog
        open={confirm === "delete"}
        busy={deleting}
        title="Delete cheque?"
        description="This removes the saved cheque and its payment details from the general cheques collection."
        actionLabel="Delete"
        onConfirm={() => void remove()}
        onClose={() => setConfirm(null)}
      />
      <ConfirmRemovalDialog
        open={confirm === "reset"}
        busy={false}
        title="Reset this cheque?"
        description="This clears the current general cheque form and payment detail rows."
        actionLabel="Reset"
        onConfirm={reset}
        onClose={() => setConfirm(null)}
      />
      {dialog === "override" || dialog === "import" ? (
        <Suspense fallback={null}>
          <TemplateOverrideDialog
            {...dialogProps("override")}
            template={templateState.baseTemplate}
            override={templateState.override}
            onPendingChange={setPendingOverride}
          />
          <PaymentDetailImportDialog
            {...dialogProps("import")}
            decimalPlaces={effective.decimalPlaces}
            onImport={(data) =>
              setForm((current) => ({
                ...current,
                rows: rowsFromImport(data.paymentDetails),
                voucherNo: data.voucherNo !== "" ? data.voucherNo : current.voucherNo,
              }))
            }
          />
        </Suspense>
      ) : null}
      {templateReady ? (
        <PaymentVoucherDialog
          {...dialogProps("voucher")}
          variant="general"
          registration={registration}
          bank={bank}
          template={effective}
          cheques={[cheque]}
          voucherNo={form.voucherNo}
          customer=""
          unit=""
          contactNo=""
          propertyRef=""
          memo={form.memo}
          currencyCode={effective.currency}
          decimalPlaces={effective.decimalPlaces}
          paymentDetails={paymentDetailsOf(form.rows)}
          chequeNumber={chosenChequeNumber(chosenNumber, range)}
          chequeDate={form.chequeDate}
          issueDate={form.issueDate}
          payeeName={printedPayeeName(form)}
          printActive={voucherPrint.active}
          onPrint={printVoucher}
        />
      ) : null}
      {templateReady ? <PrintDeck template={effective} cheques={[cheque]} printTarget={printTarget} /> : null}
    </main>
  );
}
