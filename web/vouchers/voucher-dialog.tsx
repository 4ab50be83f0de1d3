// The "Payment Voucher" dialog over a job's or a general cheque's voucher pages, with Save
// (job vouchers) and Print, and the voucher's print deck, which stays in the document for
// as long as the dialog's owner shows the dialog, open or closed.
import { useMemo, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useQueryClient } from "@tanstack/react-query";
import { Printer, Save } from "lucide-react";
import { errorText } from "../app/common/error-text.ts";
import { Button } from "../app/ui/button.tsx";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../app/ui/dialog.tsx";
import type { WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { createVoucher } from "../host/records-api.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import type { DecimalPlaces } from "../app/cheque-maths/money.ts";
import "../printing/print-rules.css";
import { VoucherPages, type VoucherVariantInputs } from "./voucher-pages.tsx";
import {
  voucherAddressLines,
  voucherCompanyName,
  voucherTitle,
  voucherDetailsOf,
  voucherTotal,
  type VoucherCheque,
} from "./voucher-model.ts";
import { withSavedVoucher, type PaymentVoucher, type PaymentVouchersAnswer, type VoucherDetails } from "./voucher-record.ts";
import { invalidate, queryKeys } from "../app/common/query-keys.ts";

export interface VoucherPrintDeckProps {
  active: boolean;
  /** "payment-voucher" for the dialog's deck, "saved-payment-voucher" for the saved list's. */
  deckRoot?: string;
  children: ReactNode;
}

/** Ready from the start: its pages are plain elements, so printing never waits for it. */
export function VoucherPrintDeck({ active, deckRoot = "payment-voucher", children }: VoucherPrintDeckProps) {
  if (typeof document === "undefined") return null;
  return createPortal(
    <div
      className="print-area print-deck pointer-events-none"
      aria-hidden="true"
      data-print-active={String(active)}
      data-print-deck-root={deckRoot}
      data-print-deck-settled="true"
      data-print-deck-ready="true"
    >
      {children}
    </div>,
    document.body,
  );
}

/** The voucher viewer: a tall dialog whose body scrolls over the pages, header and footer never printed. */
export function VoucherDialogFrame({
  open,
  onOpenChange,
  title,
  pages,
  footer,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  pages: ReactNode;
  footer: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        showCloseButton={false}
        className="flex h-[88vh] max-w-[min(94vw,78rem)] flex-col gap-0 overflow-hidden p-0 sm:max-w-[min(94vw,78rem)]"
        aria-describedby={undefined}
      >
        <DialogHeader className="no-print border-b px-6 py-4">
          <DialogTitle>{title}</DialogTitle>
        </DialogHeader>
        <div className="min-h-0 flex-1 overflow-auto bg-muted/60 p-6">
          <div className="mx-auto grid max-w-[210mm] gap-6">{pages}</div>
        </div>
        <DialogFooter className="no-print items-center border-t px-6 py-3 sm:justify-between">{footer}</DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function PrintButton({ onPrint }: { onPrint: () => void }) {
  return (
    <Button onClick={onPrint}>
      <Printer />
      Print
    </Button>
  );
}

type SaveState =
  | { kind: "idle" }
  | { kind: "saving" }
  | { kind: "saved"; withRecord: boolean }
  | { kind: "failed"; message: string };

export interface PaymentVoucherDialogProps extends VoucherDetails, VoucherVariantInputs {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  registration: WorkspaceProfile;
  bank: Pick<Bank, "name"> | null;
  template: Pick<ChequeTemplate, "id" | "name" | "bankLabel">;
  cheques: readonly VoucherCheque[];
  currencyCode: string;
  decimalPlaces: DecimalPlaces;
  /** The voucher deck's print flag (`usePrintFlag`). */
  printActive: boolean;
  /** The owner's print sequence for the voucher deck. */
  onPrint: () => void;
}

export function voucherToSave(props: PaymentVoucherDialogProps, totalAmount: string): PaymentVoucher {
  return {
    templateId: props.template.id,
    templateName: props.template.name,
    bankLabel: props.bank?.name || props.template.bankLabel || "",
    ...voucherDetailsOf(props),
    currencyCode: props.currencyCode,
    decimalPlaces: props.decimalPlaces,
    totalAmount,
    chequeCount: props.cheques.length,
    cheques: props.cheques.map((cheque) => ({
      number: Number(cheque.number),
      date: cheque.date,
      amount: cheque.amount,
      payee: cheque.payee,
      remarks: cheque.memo,
    })),
  };
}

function saveNote(state: SaveState): string | null {
  if (state.kind === "saved") {
    return state.withRecord ? "Payment voucher saved." : "This payment voucher job is already saved.";
  }
  return state.kind === "failed" ? state.message : null;
}

export function PaymentVoucherDialog(props: PaymentVoucherDialogProps) {
  const { open, onOpenChange, registration, cheques, decimalPlaces, currencyCode, variant = "job" } = props;
  const queryClient = useQueryClient();
  const [saveState, setSaveState] = useState<SaveState>({ kind: "idle" });
  const total = useMemo(
    () => voucherTotal(cheques, decimalPlaces, currencyCode),
    [cheques, decimalPlaces, currencyCode],
  );

  const pages = (printMode: boolean) => (
    <VoucherPages
      registration={registration}
      cheques={cheques}
      voucherTitle={voucherTitle}
      companyName={voucherCompanyName(registration)}
      companyAddressLines={voucherAddressLines(registration.companyAddress)}
      {...voucherDetailsOf(props)}
      currencyCode={currencyCode}
      totalAmount={total.totalAmount}
      totalAmountWords={total.totalAmountWords}
      variant={variant}
      paymentDetails={props.paymentDetails}
      chequeNumber={props.chequeNumber}
      chequeDate={props.chequeDate}
      issueDate={props.issueDate}
      payeeName={props.payeeName}
      printMode={printMode}
    />
  );

  const save = async () => {
    setSaveState({ kind: "saving" });
    try {
      const body: Record<string, unknown> = { ...voucherToSave(props, total.totalAmount) };
      const answer = await createVoucher(body);
      // The host answers the stored record, or (another service) none for a voucher it already holds.
      const saved = (answer?.job ?? null) as PaymentVoucher | null;
      if (saved) {
        queryClient.setQueryData<PaymentVouchersAnswer>(queryKeys.paymentVouchers, (cached) =>
          withSavedVoucher(cached, saved),
        );
        void invalidate.paymentVouchers(queryClient);
      }
      setSaveState({ kind: "saved", withRecord: saved !== null });
    } catch (failure) {
      setSaveState({ kind: "failed", message: errorText(failure, "Failed to save payment voucher.") });
    }
  };

  const changeOpen = (next: boolean) => {
    if (!next) setSaveState({ kind: "idle" });
    onOpenChange(next);
  };

  const note = saveNote(saveState);
  return (
    <>
      <VoucherDialogFrame
        open={open}
        onOpenChange={changeOpen}
        title="Payment Voucher"
        pages={pages(false)}
        footer={
          <>
            <p
              role={saveState.kind === "failed" ? "alert" : "status"}
              className={saveState.kind === "failed" ? "text-sm text-destructive" : "text-sm text-muted-foreground"}
            >
              {note}
            </p>
            <div className="flex gap-2">
              <Button variant="outline" onClick={() => changeOpen(false)}>
                Close
              </Button>
              {variant === "job" && (
                <Button variant="outline" isLoading={saveState.kind === "saving"} onClick={() => void save()}>
                  {saveState.kind !== "saving" && <Save />}
                  Save
                </Button>
              )}
              <PrintButton onPrint={props.onPrint} />
            </div>
          </>
        }
      />
      <VoucherPrintDeck active={props.printActive}>{pages(true)}</VoucherPrintDeck>
    </>
  );
}
