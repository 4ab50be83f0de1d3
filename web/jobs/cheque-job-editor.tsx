// The cheque-job editor: one job in memory, its cheques regenerated on every change, single
// cheques edited in the table, and the job saved and printed.
import { useCallback, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { toast } from "sonner";
import { errorText } from "../app/common/error-text.ts";
import { useUnsavedInputGuard } from "../app/frame/leave-guard.tsx";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import type { Payee } from "../app/common/records.ts";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../app/ui/alert-dialog.tsx";
import { Button } from "../app/ui/button.tsx";
import type { WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { saveChequeJob } from "../host/records-api.ts";
import { useChequePrintTarget } from "../printing/cheque-print-target.ts";
import { PrintBacksidePage } from "../cheque-back/cheque-back-page.tsx";
import { PrintDeck } from "../printing/print-deck.tsx";
import { usePrintFlag } from "../printing/print-flag.ts";
import { PaymentVoucherDialog } from "../vouchers/voucher-dialog.tsx";
import { voucherDetailsOf } from "../vouchers/voucher-model.ts";
import { TemplateOverrideDialog, type PendingOverride } from "../templates/override-editor/template-override-dialog.tsx";
import { bankInitials, bankName } from "../templates/bank-logo.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import {
  applyChequeImport,
  backsideInitialText,
  chequesWithOverrides,
  editCheque,
  isFieldChecked,
  isFieldCheckedForAll,
  setPrinted,
  toggleField,
  toggleFieldForAll,
  type ChequeMember,
} from "./cheque-job-edits.ts";
import { ChequeJobForm } from "./cheque-job-form.tsx";
import { hasVisibleField } from "./cheque-job-form-rules.ts";
import { chequeJobSaveBody, newJobValues, type ChequeJobValues } from "./cheque-job-record.ts";
import { ChequeJobTable } from "./cheque-job-table.tsx";
import { hasUnsavedChanges, initialJobEditorState, jobEditorReducer } from "./job-editor-state.ts";
import { ImportChequesDialog } from "./import/import-cheques-dialog.tsx";
import { useJobTemplate, type JobTemplate } from "./use-job-template.ts";
import { invalidate } from "../app/common/query-keys.ts";

export interface ChequeJobEditorProps {
  bank: Bank;
  template: ChequeTemplate;
  registration: WorkspaceProfile;
  payees: Payee[];
  /** The root's payee save; the pickers send the name alone. */
  onSavePayee(values: { name: string }): Promise<boolean>;
  /** The saved job being opened, or none for a new job. */
  initialJob: { id: string } | null;
  onBack: () => void;
  backLabel?: string;
}

export function ChequeJobEditor(props: ChequeJobEditorProps) {
  const [pendingOverride, setPendingOverride] = useState<PendingOverride | null>(null);
  const jobTemplate = useJobTemplate(props.bank.id, props.template, pendingOverride);
  if (jobTemplate.isLoading) return <LoadingScreen title="Cheque Job" />;
  return <JobEditorPage {...props} jobTemplate={jobTemplate} onPendingOverride={setPendingOverride} />;
}

function BankMark({ bank }: { bank: Bank }) {
  return (
    <div aria-hidden className="pointer-events-none absolute top-3 right-4 -z-10 flex h-28 max-w-[50%] items-start justify-end opacity-[0.14]">
      {bank.logoUrl ? (
        <img src={bank.logoUrl} alt="" className="h-full w-auto object-contain" />
      ) : (
        <span className="text-8xl font-bold tracking-[0.2em] text-theme-700">{bankInitials(bankName(bank))}</span>
      )}
    </div>
  );
}

function ResetButton({ disabled, onReset }: { disabled: boolean; onReset: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <AlertDialog open={open} onOpenChange={setOpen}>
      <Button type="button" variant="outline" disabled={disabled} onClick={() => setOpen(true)}>
        Reset
      </Button>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Reset cheque job?</AlertDialogTitle>
          <AlertDialogDescription>
            This will discard your current edits and restore the original cheque job values.
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <AlertDialogAction onClick={onReset}>Reset</AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}

type OpenDialog = "override" | "import" | "voucher" | null;

function JobEditorPage({
  bank,
  template,
  registration,
  payees,
  onSavePayee,
  initialJob,
  onBack,
  backLabel = "Templates",
  jobTemplate,
  onPendingOverride,
}: ChequeJobEditorProps & { jobTemplate: JobTemplate; onPendingOverride: (pending: PendingOverride | null) => void }) {
  const { effectiveTemplate } = jobTemplate;
  const queryClient = useQueryClient();
  const [state, dispatch] = useReducer(jobEditorReducer, null, () => initialJobEditorState(initialJob, template));
  const { values } = state;
  const [payeeOpen, setPayeeOpen] = useState(false);
  const [payeeQuery, setPayeeQuery] = useState("");
  const [busy, setBusy] = useState<"save" | "print-all" | null>(null);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [page, setPage] = useState<"editor" | "print-backside">("editor");
  const { printTarget, printCheques } = useChequePrintTarget();
  const voucherPrint = usePrintFlag();
  const leave = useUnsavedInputGuard(hasUnsavedChanges(state));

  // Only the schedule's own inputs regenerate the cheques; voucher details and marks do not.
  const { payee, crossing, memo, currencyCode, decimalPlaces, amount, mode, frequency, chequeCount, startDate, chequeOverrides } = values;
  const cheques = useMemo(
    () =>
      chequesWithOverrides(effectiveTemplate, {
        payee,
        crossing,
        memo,
        currencyCode,
        decimalPlaces,
        amount,
        mode,
        frequency,
        chequeCount,
        startDate,
        chequeOverrides,
      }),
    [effectiveTemplate, payee, crossing, memo, currencyCode, decimalPlaces, amount, mode, frequency, chequeCount, startDate, chequeOverrides],
  );
  // Row callbacks stay the same across renders and read the cheques as last shown.
  const shownCheques = useRef(cheques);
  useLayoutEffect(() => {
    shownCheques.current = cheques;
  });

  const change = useCallback((update: (current: ChequeJobValues) => ChequeJobValues) => dispatch({ type: "change", change: update }), []);
  const edits = useMemo(() => {
    const edit = (member: ChequeMember) => (id: string, value: string) =>
      change((current) => editCheque(current, shownCheques.current, id, member, value));
    return {
      onUpdateChequePayee: edit("payee"),
      onUpdateChequeDate: edit("date"),
      onUpdateChequeCrossing: edit("crossing"),
      onUpdateChequeAmount: edit("amount"),
      onUpdateChequeMemo: edit("memo"),
      onSetPrinted: (id: string, printed: boolean) => change((current) => setPrinted(current, id, printed)),
      onTogglePrintableField: (id: string, keys: readonly string[]) => change((current) => toggleField(current, id, keys)),
      onTogglePrintableFieldForAll: (keys: readonly string[]) =>
        change((current) => toggleFieldForAll(current, shownCheques.current, keys)),
    };
  }, [change]);

  const printOne = useCallback(
    (id: string) => {
      printCheques(id).catch((error: unknown) => toast.error(errorText(error, "The cheque could not be printed.")));
    },
    [printCheques],
  );
  const reprintOne = useCallback(
    (id: string) => {
      change((current) => setPrinted(current, id, false));
      printOne(id);
    },
    [change, printOne],
  );

  const visibility = values.chequePrintableFieldVisibility;
  const isPrintableFieldChecked = useCallback((id: string, keys: readonly string[]) => isFieldChecked(visibility, id, keys), [visibility]);
  const isPrintableFieldCheckedForAll = useCallback(
    (keys: readonly string[]) => isFieldCheckedForAll(visibility, cheques, keys),
    [visibility, cheques],
  );

  const save = async (): Promise<boolean> => {
    const saved = values;
    let jobId: string | null;
    try {
      const answer = await saveChequeJob(chequeJobSaveBody({ jobId: state.jobId, bank, template: effectiveTemplate, values: saved, cheques }));
      jobId = typeof answer?.job?.id === "string" && answer.job.id !== "" ? answer.job.id : null;
    } catch (error) {
      toast.error(errorText(error, "The cheque job could not be saved."));
      return false;
    }
    dispatch({ type: "saved", values: saved, jobId });
    void invalidate.chequeJobs(queryClient);
    return true;
  };

  const saveJob = async () => {
    setBusy("save");
    try {
      if (await save()) toast.success("Cheque job saved.");
    } finally {
      setBusy(null);
    }
  };

  const printAll = async () => {
    setBusy("print-all");
    try {
      if (!(await save())) return;
      await printCheques("all");
      dispatch({ type: "start-new", values: newJobValues(effectiveTemplate) });
    } catch (error) {
      toast.error(errorText(error, "The cheques could not be printed."));
    } finally {
      setBusy(null);
    }
  };

  const printVoucher = () => {
    voucherPrint.print().catch((error: unknown) => toast.error(errorText(error, "The voucher could not be printed.")));
  };

  const hasCrossingField = hasVisibleField(effectiveTemplate, "crossing");
  const hasMemoField = hasVisibleField(effectiveTemplate, "memo");
  const dialogProps = (name: Exclude<OpenDialog, null>) => ({
    open: dialog === name,
    onOpenChange: (open: boolean) => setDialog(open ? name : null),
  });

  if (page === "print-backside") {
    return (
      <PrintBacksidePage
        template={effectiveTemplate}
        templateName={effectiveTemplate.name}
        initialChequeCount={cheques.length}
        initialText={backsideInitialText(values)}
        onBack={() => setPage("editor")}
      />
    );
  }

  return (
    <main data-slot="cheque-job-editor" className="mx-auto flex w-full max-w-[90rem] flex-col gap-5 px-4 pt-6 pb-28">
      <header className="no-print relative isolate flex flex-col gap-4 overflow-hidden rounded-[2rem] border border-theme-100/80 bg-white/70 p-5 md:p-6">
        <BankMark bank={bank} />
        <div className="flex flex-wrap items-center gap-3">
          <Button type="button" variant="outline" onClick={() => leave(onBack)}>
            <ArrowLeft aria-hidden />
            {backLabel}
          </Button>
          <h1 className="min-w-0 flex-1 text-2xl font-semibold tracking-[-0.03em] break-words">{effectiveTemplate.name}</h1>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <ResetButton disabled={busy !== null} onReset={() => dispatch({ type: "reset" })} />
          <Button type="button" variant="outline" onClick={() => setDialog("override")}>
            Edit Template
          </Button>
          <Button type="button" variant="outline" onClick={() => setPage("print-backside")}>
            Print Backside
          </Button>
          <Button type="button" variant="outline" onClick={() => setDialog("import")}>
            Import
          </Button>
          <Button type="button" variant="outline" onClick={() => setDialog("voucher")}>
            Payment Voucher
          </Button>
          <Button type="button" variant="secondary" isLoading={busy === "save"} disabled={busy !== null} onClick={() => void saveJob()}>
            Save Job
          </Button>
          <Button type="button" isLoading={busy === "print-all"} disabled={busy !== null} onClick={() => void printAll()}>
            Print All
          </Button>
        </div>
      </header>

      <ChequeJobForm
        values={values}
        onChange={change}
        payees={payees}
        onSavePayee={onSavePayee}
        payeeOpen={payeeOpen}
        setPayeeOpen={setPayeeOpen}
        payeeQuery={payeeQuery}
        setPayeeQuery={setPayeeQuery}
        hasCrossingField={hasCrossingField}
        hasMemoField={hasMemoField}
      />

      <ChequeJobTable
        template={effectiveTemplate}
        cheques={cheques}
        payees={payees}
        printedChequeIds={values.printedChequeIds}
        chequePrintableFieldVisibility={visibility}
        hasCrossingField={hasCrossingField}
        hasMemoField={hasMemoField}
        onSavePayee={onSavePayee}
        isPrintableFieldChecked={isPrintableFieldChecked}
        isPrintableFieldCheckedForAll={isPrintableFieldCheckedForAll}
        onPrintCheque={printOne}
        onReprintCheque={reprintOne}
        {...edits}
      />

      <PrintDeck
        template={effectiveTemplate}
        cheques={cheques}
        printTarget={printTarget}
        printableFieldVisibility={visibility}
      />
      <TemplateOverrideDialog
        {...dialogProps("override")}
        template={jobTemplate.baseTemplate}
        override={jobTemplate.override}
        onPendingChange={onPendingOverride}
      />
      <ImportChequesDialog
        {...dialogProps("import")}
        decimalPlaces={values.decimalPlaces}
        onImport={(data) => dispatch({ type: "imported", values: applyChequeImport(values, data) })}
      />
      <PaymentVoucherDialog
        {...dialogProps("voucher")}
        registration={registration}
        bank={bank}
        template={effectiveTemplate}
        cheques={cheques}
        {...voucherDetailsOf(values)}
        currencyCode={values.currencyCode}
        decimalPlaces={values.decimalPlaces}
        printActive={voucherPrint.active}
        onPrint={printVoucher}
      />
    </main>
  );
}
