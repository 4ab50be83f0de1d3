// "Excel Import" of general cheque entry: payment-detail rows and a voucher number.
import { paymentDetailSampleFileName, paymentDetailSampleRows } from "./payment-detail-import.ts";
import { SpreadsheetImportDialog, type ImportVariant, type SpreadsheetImportDialogProps } from "./spreadsheet-import-dialog.tsx";

const paymentDetailImportVariant: ImportVariant<"payment-details"> = {
  kind: "payment-details",
  title: "Import Payment Details",
  description:
    "Importing will replace the current payment detail rows. Supported files: CSV, TSV, XLSX, XLS, XLSM, ODS.",
  inputId: "payment-details-import-file",
  countLabel: "Payment rows",
  count: (data) => data.detailCount,
  helpGroups: [
    { title: "Required Columns:", items: ["Amount*"] },
    { title: "Optional Columns:", items: ["Doc No", "Date (DD/MM/YYYY)", "Ref No", "Description"] },
    { title: "Header-Level Columns (first row only):", items: ["Voucher No"] },
  ],
  sampleRows: paymentDetailSampleRows,
  sampleFileName: paymentDetailSampleFileName,
};

export function PaymentDetailImportDialog(props: SpreadsheetImportDialogProps<"payment-details">) {
  return <SpreadsheetImportDialog variant={paymentDetailImportVariant} {...props} />;
}
