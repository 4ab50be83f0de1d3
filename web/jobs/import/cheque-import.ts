// Cheque rows for a cheque job: one cheque per row, the job's details from the first row.
import { crossingOptions, noCrossing } from "../../app/cheque-maths/crossing-options.ts";
import { groupThousands } from "../../app/cheque-maths/money.ts";
import { maxChequeCount } from "../../app/cheque-maths/schedules.ts";
import { currencies } from "../../app/cheque-maths/words.ts";
import {
  amountError,
  dateError,
  keyRows,
  missingColumnsError,
  type AliasTable,
  type ImportResult,
} from "./import-rows.ts";
import { cellText, normalizeHeader, parseAmountCell, parseDateCell, type SheetCell } from "./sheet-cells.ts";
import type { SheetTable } from "./sheet-reader.ts";
import type { VoucherDetails } from "../../vouchers/voucher-record.ts";

export interface ImportedCheque {
  date: string;
  amount: string;
  payee: string;
  crossing: string;
  memo: string;
}

export interface ChequeImportData extends VoucherDetails {
  sheetName: string;
  chequeCount: number;
  /** Upper-cased and one of the known currencies; null when the first row has none. */
  currencyCode: string | null;
  /** Null when the file has no decimal-places column. */
  decimalPlaces: number | null;
  cheques: ImportedCheque[];
}

export type ChequeImportResult = ImportResult<ChequeImportData>;

export const chequeImportColumns = {
  date: ["date", "cheque date", "check date"],
  amount: ["amount", "cheque amount", "check amount"],
  payee: ["payee", "beneficiary", "issued to"],
  memo: ["memo", "remark", "remarks", "description"],
  crossing: ["crossing"],
  voucherNo: ["voucher no", "voucher number", "contract no", "contract number"],
  customer: ["customer", "tenant", "customer name"],
  unit: ["unit", "unit ref", "unit reference"],
  contactNo: ["contact no", "contact number", "phone", "mobile"],
  propertyRef: ["property ref", "property reference", "property"],
  currencyCode: ["currency", "currency code"],
  decimalPlaces: ["decimal places", "decimals"],
} as const satisfies AliasTable<string>;

type ChequeKey = keyof typeof chequeImportColumns;

const requiredColumns: readonly { key: ChequeKey; label: string }[] = [
  { key: "date", label: "Date" },
  { key: "amount", label: "Amount" },
  { key: "payee", label: "Payee" },
];

const crossingByName = new Map<string, string>([
  ["", noCrossing],
  ["none", noCrossing],
  ["nocrossing", noCrossing],
  ...crossingOptions.filter(({ value }) => value !== noCrossing).map(({ value }) => [normalizeHeader(value), value] as const),
]);

/** The crossing value a cell names, whatever its case and punctuation; null when it names none. */
export function parseCrossingCell(value: SheetCell | undefined): string | null {
  return crossingByName.get(normalizeHeader(cellText(value))) ?? null;
}

/** A whole number from 0 to 4 ("2" and "2.0" alike), else null. */
export function parseDecimalPlacesCell(value: SheetCell | undefined): number | null {
  const text = cellText(value);
  if (!/^\d+(\.\d+)?$/.test(text)) return null;
  const places = Number(text);
  return Number.isInteger(places) && places <= 4 ? places : null;
}

const currencyCodes = currencies.map(({ code }) => code);
export const currencyError = `Currency must be one of ${currencyCodes.slice(0, -1).join(", ")} or ${currencyCodes.at(-1)}.`;

export function parseChequeImportRows(fileName: string, table: SheetTable, decimalPlaces: number): ChequeImportResult {
  const { present, rows } = keyRows(table, chequeImportColumns);
  const missing = missingColumnsError(present, requiredColumns);
  if (missing) return { fileName, errors: [missing], data: null };

  const errors: string[] = [];
  const first = rows[0].cells;
  const firstPlaces = parseDecimalPlacesCell(first.decimalPlaces);
  if (present.has("decimalPlaces") && firstPlaces === null) {
    errors.push("Decimal Places must be a whole number between 0 and 4.");
  }
  const places = firstPlaces ?? decimalPlaces;
  const currency = cellText(first.currencyCode).toUpperCase();
  if (currency !== "" && !currencyCodes.includes(currency)) errors.push(currencyError);
  if (rows.length > maxChequeCount) {
    errors.push(
      `A schedule holds at most ${groupThousands(String(maxChequeCount))} cheques; this file has ${groupThousands(String(rows.length))} cheque rows.`,
    );
  }

  const cheques: ImportedCheque[] = [];
  for (const { number, cells } of rows) {
    const date = parseDateCell(cells.date);
    const amount = parseAmountCell(cells.amount, places);
    const payee = cellText(cells.payee);
    const crossing = present.has("crossing") ? parseCrossingCell(cells.crossing) : noCrossing;
    const rowErrors = [
      date === null && dateError(number),
      amount === null && amountError(number, places, cells.amount),
      payee === "" && `Row ${number}: Payee is required.`,
      crossing === null && `Row ${number}: Crossing must be blank, None, A/C Payee, or Non Negotiable.`,
    ].filter((error): error is string => error !== false);
    errors.push(...rowErrors);
    if (rowErrors.length === 0) {
      cheques.push({ date: date!, amount: amount!, payee, crossing: crossing!, memo: cellText(cells.memo) });
    }
  }
  if (errors.length > 0) return { fileName, errors, data: null };

  return {
    fileName,
    errors: [],
    data: {
      sheetName: table.sheetName,
      chequeCount: cheques.length,
      voucherNo: cellText(first.voucherNo),
      customer: cellText(first.customer),
      unit: cellText(first.unit),
      contactNo: cellText(first.contactNo),
      propertyRef: cellText(first.propertyRef),
      memo: cellText(first.memo),
      currencyCode: currency === "" ? null : currency,
      decimalPlaces: present.has("decimalPlaces") ? places : null,
      cheques,
    },
  };
}

export const chequeSampleFileName = "cheque-import-sample-template.csv";

export const chequeSampleRows: readonly (readonly string[])[] = [
  ["Date", "Amount", "Payee", "Memo", "Crossing", "Voucher No", "Customer", "Unit", "Contact No", "Property Ref", "Currency", "Decimal Places"],
  ["15/05/2026", "1250.00", "John Doe", "May rent", "A/C Payee", "PV-1001", "John Doe", "A-102", "+971500000000", "Marina Tower", "AED", "2"],
  ["15/06/2026", "1250.00", "John Doe", "June rent", "A/C Payee", "", "", "", "", "", "", ""],
];
