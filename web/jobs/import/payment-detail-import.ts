// Payment-detail rows for a general cheque: one invoice line per row.
import type { PaymentDetail } from "../../app/common/records.ts";
import {
  amountError,
  dateError,
  keyRows,
  missingColumnsError,
  type AliasTable,
  type ImportResult,
} from "./import-rows.ts";
import { cellText, parseAmountCell, parseDateCell } from "./sheet-cells.ts";
import type { SheetTable } from "./sheet-reader.ts";

export type ImportedPaymentDetail = Omit<PaymentDetail, "id">;

export interface PaymentDetailImportData {
  sheetName: string;
  detailCount: number;
  /** The first data row's voucher number; empty when it has none. */
  voucherNo: string;
  paymentDetails: ImportedPaymentDetail[];
}

export type PaymentDetailImportResult = ImportResult<PaymentDetailImportData>;

export const paymentDetailImportColumns = {
  docNo: ["doc no", "document no", "document number", "doc number", "invoice no"],
  date: ["date", "doc date", "document date"],
  refNo: ["ref no", "reference no", "reference number", "ref number"],
  description: ["description", "memo", "remark", "remarks", "details"],
  amount: ["amount", "value"],
  voucherNo: ["voucher no", "voucher number"],
} as const satisfies AliasTable<string>;

export function parsePaymentDetailImportRows(
  fileName: string,
  table: SheetTable,
  decimalPlaces: number,
): PaymentDetailImportResult {
  const { present, rows } = keyRows(table, paymentDetailImportColumns);
  const missing = missingColumnsError(present, [{ key: "amount", label: "Amount" }]);
  if (missing) return { fileName, errors: [missing], data: null };

  const errors: string[] = [];
  const paymentDetails: ImportedPaymentDetail[] = [];
  for (const { number, cells } of rows) {
    const amount = parseAmountCell(cells.amount, decimalPlaces);
    if (amount === null) errors.push(amountError(number, decimalPlaces, cells.amount));
    const date = parseDateCell(cells.date);
    // A date is optional: only a filled cell that is no date is an error.
    if (date === null && cellText(cells.date) !== "") errors.push(dateError(number));
    if (amount !== null) {
      paymentDetails.push({
        docNo: cellText(cells.docNo),
        date: date ?? "",
        refNo: cellText(cells.refNo),
        description: cellText(cells.description),
        amount,
      });
    }
  }
  if (errors.length > 0) return { fileName, errors, data: null };

  return {
    fileName,
    errors: [],
    data: {
      sheetName: table.sheetName,
      detailCount: paymentDetails.length,
      voucherNo: cellText(rows[0].cells.voucherNo),
      paymentDetails,
    },
  };
}

export const paymentDetailSampleFileName = "payment-details-import-sample-template.csv";

export const paymentDetailSampleRows: readonly (readonly string[])[] = [
  ["Doc No", "Date", "Ref No", "Description", "Amount", "Voucher No"],
  ["INV-1001", "15/05/2026", "REF-9001", "Office supplies", "1250.00", "PV-1001"],
  ["INV-1002", "17/05/2026", "REF-9002", "Consulting fees", "820.50", ""],
];
