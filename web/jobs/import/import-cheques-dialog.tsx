// "Import" of the cheque-job editor: cheque rows and the job's details from a spreadsheet.
import { chequeSampleFileName, chequeSampleRows } from "./cheque-import.ts";
import { SpreadsheetImportDialog, type ImportVariant, type SpreadsheetImportDialogProps } from "./spreadsheet-import-dialog.tsx";

const chequeImportVariant: ImportVariant<"cheques"> = {
  kind: "cheques",
  title: "Import Cheques",
  description: "Importing will overwrite the current job. Supported files: CSV, TSV, XLSX, XLS, XLSM, ODS.",
  inputId: "cheque-import-file",
  countLabel: "Cheques",
  count: (data) => data.chequeCount,
  helpGroups: [
    { title: "Required Columns:", items: ["Date* (DD/MM/YYYY)", "Amount*", "Payee*"] },
    { title: "Optional Columns:", items: ["Memo", "Crossing (None, A/C Payee, or Non Negotiable)"] },
    {
      title: "Detail Columns (only first entry will be used)",
      items: ["Voucher No", "Customer", "Unit", "Contact No", "Property Ref", "Currency", "Decimal Places"],
    },
  ],
  sampleRows: chequeSampleRows,
  sampleFileName: chequeSampleFileName,
};

export function ImportChequesDialog(props: SpreadsheetImportDialogProps<"cheques">) {
  return <SpreadsheetImportDialog variant={chequeImportVariant} {...props} />;
}
