// "Saved Payment Vouchers": every saved voucher, newest first; a row opens its pages in a
// viewer that prints them.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { errorText } from "../app/common/error-text.ts";
import { LoadingScreen } from "../app/frame/loading-screen.tsx";
import { Button } from "../app/ui/button.tsx";
import type { WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { listVouchers } from "../host/records-api.ts";
import { usePrintFlag } from "../printing/print-flag.ts";
import { PrintButton, VoucherDialogFrame, VoucherPrintDeck } from "../vouchers/voucher-dialog.tsx";
import { VoucherPages } from "../vouchers/voucher-pages.tsx";
import {
  storedTotalWords,
  voucherAddressLines,
  voucherCompanyName,
  voucherTitle,
} from "../vouchers/voucher-model.ts";
import { ErrorBox } from "../app/widgets/error-box.tsx";
import { queryKeys } from "../app/common/query-keys.ts";
import {
  cardFacts,
  savedVoucherCheques,
  savedVoucherTitle,
  textOf,
  voucherChequeCount,
} from "./saved-lists-model.ts";

type StoredVoucher = Record<string, unknown> & { id: string };

function SavedVoucherPages({
  voucher,
  registration,
  printMode,
}: {
  voucher: StoredVoucher;
  registration: WorkspaceProfile;
  printMode: boolean;
}) {
  const decimalPlaces = typeof voucher.decimalPlaces === "number" ? voucher.decimalPlaces : 2;
  const totalAmount = textOf(voucher.totalAmount);
  const currencyCode = textOf(voucher.currencyCode);
  return (
    <VoucherPages
      registration={registration}
      cheques={savedVoucherCheques(voucher)}
      voucherTitle={voucherTitle}
      companyName={voucherCompanyName(registration)}
      companyAddressLines={voucherAddressLines(registration.companyAddress)}
      voucherNo={textOf(voucher.voucherNo)}
      customer={textOf(voucher.customer)}
      unit={textOf(voucher.unit)}
      contactNo={textOf(voucher.contactNo)}
      propertyRef={textOf(voucher.propertyRef)}
      memo={textOf(voucher.memo)}
      currencyCode={currencyCode}
      totalAmount={totalAmount}
      totalAmountWords={storedTotalWords(totalAmount, decimalPlaces, currencyCode)}
      printMode={printMode}
    />
  );
}

function VoucherRow({ voucher, onOpen }: { voucher: StoredVoucher; onOpen: () => void }) {
  const bankLabel = textOf(voucher.bankLabel);
  return (
    <li>
      <button
        type="button"
        data-saved-voucher={voucher.id}
        className="shadow-surface-md flex w-full flex-wrap items-center justify-between gap-3 rounded-3xl bg-card px-5 py-4 text-left text-sm transition-shadow hover:shadow-lg"
        onClick={onOpen}
      >
        <span className="flex min-w-0 flex-col gap-1">
          <span className="truncate text-base font-semibold">{savedVoucherTitle(voucher)}</span>
          <span className="flex flex-wrap gap-x-4 gap-y-1 text-muted-foreground">
            {cardFacts(voucher, voucherChequeCount(voucher)).map((fact, index) => (
              <span key={index}>{fact}</span>
            ))}
          </span>
        </span>
        <span className="flex flex-col items-end gap-1">
          <span className="font-semibold tabular-nums">
            {textOf(voucher.currencyCode)} {textOf(voucher.totalAmount)}
          </span>
          <span className="text-muted-foreground">
            {bankLabel && `${bankLabel} / `}
            {textOf(voucher.templateName)}
          </span>
        </span>
      </button>
    </li>
  );
}

export function PaymentVouchersPage({ registration }: { registration: WorkspaceProfile }) {
  const { data, error, isPending } = useQuery({
    queryKey: queryKeys.paymentVouchers,
    queryFn: () => listVouchers<StoredVoucher>(),
  });
  const [viewed, setViewed] = useState<StoredVoucher | null>(null);
  const printFlag = usePrintFlag();

  if (isPending && !data) return <LoadingScreen title="Saved Payment Vouchers" />;
  const vouchers = Array.isArray(data?.jobs) ? data.jobs : [];

  const print = () => {
    printFlag.print().catch((failure) => console.error("Failed to print the payment voucher.", failure));
  };

  return (
    <main className="mx-auto flex w-full max-w-5xl flex-col gap-6 p-6">
      <h1 className="text-2xl font-semibold">Saved Payment Vouchers</h1>
      {error && <ErrorBox message={errorText(error, "Failed to load payment vouchers.")} />}
      {vouchers.length > 0 ? (
        <ul className="grid gap-3">
          {vouchers.map((voucher) => (
            <VoucherRow key={voucher.id} voucher={voucher} onOpen={() => setViewed(voucher)} />
          ))}
        </ul>
      ) : (
        !error && (
          <p className="rounded-4xl border border-dashed p-10 text-center text-muted-foreground">No saved payment vouchers yet</p>
        )
      )}
      <VoucherDialogFrame
        open={viewed !== null}
        onOpenChange={(open) => !open && setViewed(null)}
        title={textOf(viewed?.voucherNo) || "Payment Voucher"}
        pages={viewed && <SavedVoucherPages voucher={viewed} registration={registration} printMode={false} />}
        footer={
          <div className="flex w-full justify-end gap-2">
            <Button variant="outline" onClick={() => setViewed(null)}>
              Close
            </Button>
            <PrintButton onPrint={print} />
          </div>
        }
      />
      {viewed && (
        <VoucherPrintDeck active={printFlag.active} deckRoot="saved-payment-voucher">
          <SavedVoucherPages voucher={viewed} registration={registration} printMode />
        </VoucherPrintDeck>
      )}
    </main>
  );
}
