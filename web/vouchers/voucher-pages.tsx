// The A4 pages of a payment voucher: a cheque-job voucher that runs over as many pages as
// its cheques need, or a general-cheque voucher of one page with its payment details.
// Every record text is shown as text; nothing here is read as markup.
import type { CSSProperties, ReactNode } from "react";
import type { PaymentDetail } from "../app/common/records.ts";
import { cn } from "../app/ui/cn.ts";
import {
  chequeRemarks,
  companyInitials,
  formatVoucherDate,
  paginateVoucherCheques,
  voucherBeingLine,
  wrappedLineCount,
  voucherPaidTo,
  type VoucherCheque,
} from "./voucher-model.ts";
import type { VoucherDetails } from "./voucher-record.ts";

/** The variant, and what only a general-cheque voucher shows. */
export interface VoucherVariantInputs {
  variant?: "job" | "general";
  paymentDetails?: readonly PaymentDetail[];
  chequeNumber?: string | number | null;
  chequeDate?: string;
  issueDate?: string;
  payeeName?: string;
}

export interface VoucherPagesProps extends VoucherDetails, VoucherVariantInputs {
  registration: { companyLogoUrl: string };
  cheques: readonly VoucherCheque[];
  voucherTitle: string;
  companyName: string;
  companyAddressLines: readonly string[];
  currencyCode: string;
  totalAmount: string;
  totalAmountWords: string;
  printMode?: boolean;
}

// In print a page one pixel short of the sheet: a page exactly as tall as the paper
// spills a blank sheet after it.
function pageStyle(printMode: boolean): CSSProperties {
  return {
    width: "210mm",
    minHeight: printMode ? "calc(297mm - 1px)" : "297mm",
    padding: "12mm",
    boxSizing: "border-box",
  };
}

function VoucherPage({ printMode, children }: { printMode: boolean; children: ReactNode }) {
  return (
    <section
      data-voucher-page=""
      className={cn(
        "print-page flex flex-col bg-white text-[12px] leading-snug text-black",
        // The frame is the screen's edge of the sheet; paper has its own.
        printMode ? "shadow-none" : "mx-auto border border-[#d4d4d8] shadow-2xl",
      )}
      style={pageStyle(printMode)}
    >
      {children}
    </section>
  );
}

function VoucherHeader({ logoUrl, companyName, addressLines }: { logoUrl: string; companyName: string; addressLines: readonly string[] }) {
  return (
    <header className="flex items-start justify-between gap-6">
      <div className="flex h-[5rem] w-[7rem] shrink-0 items-center justify-start">
        {logoUrl ? (
          <img src={logoUrl} alt={`${companyName} logo`} className="max-h-full max-w-full object-contain" />
        ) : (
          <span className="text-3xl font-black tracking-wide">{companyInitials(companyName)}</span>
        )}
      </div>
      <div className="max-w-[45%] text-right break-words">
        <div className="text-base font-extrabold uppercase">{companyName}</div>
        {addressLines.map((line, index) => (
          <div key={index} className="text-[11px] uppercase">
            {line}
          </div>
        ))}
      </div>
    </header>
  );
}

function AmountRow({ currencyCode, totalAmount, voucherNo, date }: { currencyCode: string; totalAmount: string; voucherNo: string; date: string }) {
  return (
    <div className="mt-3 flex items-end justify-between gap-6">
      <div>
        <div className="text-[11px] font-semibold">{currencyCode}</div>
        <div data-voucher-total-box="" className="min-w-[12rem] border-2 border-black px-3 py-1 text-xl font-bold tabular-nums">
          {totalAmount}
        </div>
      </div>
      <div className="text-right">
        <div>No : {voucherNo || "-"}</div>
        <div>Date: {date}</div>
      </div>
    </div>
  );
}

function Title({ text }: { text: string }) {
  return <h2 className="mt-2 text-center text-2xl font-black tracking-wide uppercase">{text}</h2>;
}

function LabelledLine({ label, value, className }: { label: string; value: string; className?: string }) {
  return (
    <div className={cn("flex items-end gap-2", className)}>
      <span className="shrink-0 font-medium">{label}</span>
      <span className="min-w-0 flex-1 border-b border-black pb-0.5 break-words whitespace-pre-wrap">{value}</span>
    </div>
  );
}

function Signatures() {
  return (
    <div className="mt-[6rem] grid grid-cols-3 gap-8">
      {["Prepared By", "Approved By", "Received By"].map((caption) => (
        <div key={caption} className="border-t border-black pt-1 text-center font-medium">
          {caption}
        </div>
      ))}
    </div>
  );
}

// Rows stay compact so that 20 of them, two lines each, still leave room for the total and
// the signatures on one sheet. Cells wrap in full; taller rows make pages of fewer rows.
const cell = "px-1.5 py-px align-top break-words [overflow-wrap:anywhere]";
const chequeColumns = ["10%", "13%", "32%", "27%", "18%"];
const tableFontPx = 11;

// The room for text in the payee and remarks cells, in CSS pixels: the page's content
// width (A4 less its 12 mm padding) times the column's share, less the cell's padding,
// kept 5 % short so a font measured slightly narrower never overfills a page.
const contentWidthPx = ((210 - 2 * 12) * 96) / 25.4;
const cellRoom = (share: string) => ((contentWidthPx * parseFloat(share)) / 100 - 12) * 0.95;

let measuringContext: CanvasRenderingContext2D | null | undefined;
function measureCellText(text: string): number {
  if (measuringContext === undefined) {
    measuringContext = typeof document === "undefined" ? null : document.createElement("canvas").getContext("2d");
  }
  if (!measuringContext) return text.length * tableFontPx * 0.6;
  measuringContext.font = `${tableFontPx}px "Space Grotesk Variable", sans-serif`;
  return measuringContext.measureText(text).width;
}

function chequeRowLines(cheque: VoucherCheque, voucherMemo: string): number {
  return Math.max(
    wrappedLineCount(cheque.payee || "-", cellRoom(chequeColumns[2]), measureCellText),
    wrappedLineCount(chequeRemarks(cheque, voucherMemo), cellRoom(chequeColumns[3]), measureCellText),
  );
}
const headCell = "px-1.5 py-1 text-left font-semibold whitespace-nowrap";

function TotalRow({ totalAmount }: { totalAmount: string }) {
  return (
    <tfoot>
      <tr className="border-t border-black">
        <td colSpan={4} className={cn(cell, "text-right font-bold")}>
          Total :
        </td>
        <td className={cn(cell, "text-right font-bold tabular-nums")}>{totalAmount}</td>
      </tr>
    </tfoot>
  );
}

function JobVoucherPages(props: VoucherPagesProps & { printMode: boolean }) {
  const { cheques, printMode } = props;
  const pages = paginateVoucherCheques(cheques, (cheque) => chequeRowLines(cheque, props.memo));
  const date = formatVoucherDate(cheques[0]?.date ?? "");
  return (
    <>
      {pages.map((pageCheques, index) => {
        const first = index === 0;
        const last = index === pages.length - 1;
        return (
          <VoucherPage key={index} printMode={printMode}>
            <VoucherHeader
              logoUrl={props.registration.companyLogoUrl}
              companyName={props.companyName}
              addressLines={props.companyAddressLines}
            />
            <AmountRow currencyCode={props.currencyCode} totalAmount={props.totalAmount} voucherNo={props.voucherNo} date={date} />
            <Title text={props.voucherTitle} />
            <div className="text-right text-[10px] tracking-widest text-[#6b7280]">
              Page {index + 1} of {pages.length}
            </div>
            {first ? (
              <div className="mt-2 grid gap-2.5">
                <LabelledLine label="Paid To" value={voucherPaidTo(cheques, props.customer)} />
                <LabelledLine label="Sum of Dhs." value={`** ${props.totalAmountWords} **`} />
                <LabelledLine label="Being" value={voucherBeingLine(props)} />
              </div>
            ) : (
              <h3 className="mt-2 border-b border-black pb-1 text-sm font-bold">Voucher Continuation</h3>
            )}
            <table
              className={cn("w-full table-fixed border-collapse border-t border-black text-[11px] leading-tight", first ? "mt-5" : "mt-2")}
            >
              <colgroup>
                {chequeColumns.map((width, index) => (
                  <col key={index} style={{ width }} />
                ))}
              </colgroup>
              <thead>
                <tr className="border-b border-black">
                  <th className={headCell}>Cheque No</th>
                  <th className={headCell}>Cheque Date</th>
                  <th className={headCell}>Payee</th>
                  <th className={headCell}>Remarks</th>
                  <th className={cn(headCell, "text-right")}>Amount</th>
                </tr>
              </thead>
              <tbody>
                {pageCheques.map((cheque) => (
                  <tr key={cheque.id} className="border-b border-[#d4d4d8]">
                    <td className={cell}>{cheque.number}</td>
                    <td className={cell}>{formatVoucherDate(cheque.date)}</td>
                    <td className={cell}>{cheque.payee || "-"}</td>
                    <td className={cell}>{chequeRemarks(cheque, props.memo)}</td>
                    <td className={cn(cell, "text-right tabular-nums")}>{cheque.amount || "-"}</td>
                  </tr>
                ))}
              </tbody>
              {last && <TotalRow totalAmount={props.totalAmount} />}
            </table>
            {last && <Signatures />}
          </VoucherPage>
        );
      })}
    </>
  );
}

function GeneralVoucherPage(props: VoucherPagesProps & { printMode: boolean }) {
  const details = props.paymentDetails ?? [];
  const chequeNumber = props.chequeNumber === null || props.chequeNumber === undefined ? "" : String(props.chequeNumber);
  const rows: PaymentDetail[] =
    details.length > 0
      ? [...details]
      : [{ id: "memo", docNo: "", date: "", refNo: "", description: props.memo, amount: props.totalAmount }];
  const withoutDetails = details.length === 0;
  return (
    <VoucherPage printMode={props.printMode}>
      <VoucherHeader logoUrl={props.registration.companyLogoUrl} companyName={props.companyName} addressLines={props.companyAddressLines} />
      <AmountRow
        currencyCode={props.currencyCode}
        totalAmount={props.totalAmount}
        voucherNo={props.voucherNo}
        date={formatVoucherDate(props.issueDate ?? "")}
      />
      <Title text={props.voucherTitle} />
      <div className="mt-3 grid gap-2.5">
        <LabelledLine label="Paid To" value={props.payeeName || "-"} />
        <LabelledLine label="Sum of Dhs." value={`** ${props.totalAmountWords} **`} />
        <div className="grid grid-cols-2 gap-6">
          <LabelledLine label="Cheque No" value={chequeNumber || "-"} />
          <LabelledLine label="Cheque Date" value={formatVoucherDate(props.chequeDate ?? "")} />
        </div>
        {props.memo.trim() !== "" && <LabelledLine label="Remarks" value={props.memo} />}
      </div>
      <table className="mt-5 w-full table-fixed border-collapse border-t border-black">
        <colgroup>
          {["14%", "14%", "11%", "45%", "16%"].map((width, index) => (
            <col key={index} style={{ width }} />
          ))}
        </colgroup>
        <thead>
          <tr className="border-b border-black">
            <th className={headCell}>Doc No</th>
            <th className={headCell}>Date</th>
            <th className={headCell}>Ref No</th>
            <th className={headCell}>Description</th>
            <th className={cn(headCell, "text-right")}>Amount</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((detail) => (
            <tr key={detail.id} className="border-b border-[#d4d4d8]">
              <td className={cell}>{withoutDetails ? "" : detail.docNo || "-"}</td>
              <td className={cell}>{withoutDetails ? "" : formatVoucherDate(detail.date)}</td>
              <td className={cell}>{withoutDetails ? "" : detail.refNo || "-"}</td>
              <td className={cn(cell, "whitespace-pre-wrap [overflow-wrap:anywhere]")}>{detail.description || "-"}</td>
              <td className={cn(cell, "text-right tabular-nums")}>{detail.amount || "-"}</td>
            </tr>
          ))}
        </tbody>
        <TotalRow totalAmount={props.totalAmount} />
      </table>
      <Signatures />
    </VoucherPage>
  );
}

export function VoucherPages({ variant = "job", printMode = false, ...props }: VoucherPagesProps) {
  return variant === "general" ? (
    <GeneralVoucherPage {...props} printMode={printMode} />
  ) : (
    <JobVoucherPages {...props} printMode={printMode} />
  );
}
