// What both imports share once a sheet is read: the result shape, header aliases, the
// required-column check, row numbers and the texts of the common errors.
import { creditCellText, normalizeHeader, type SheetCell } from "./sheet-cells.ts";
import type { SheetTable } from "./sheet-reader.ts";

/** All or nothing: `data` is null whenever `errors` holds anything. */
export interface ImportResult<Data> {
  fileName: string;
  errors: string[];
  data: Data | null;
}

/** Import key → the header texts that name it, in lower case with spaces. */
export type AliasTable<Key extends string> = Readonly<Record<Key, readonly string[]>>;

/** One data row keyed by import keys; a key is absent when no column carries it. */
export type ImportRow<Key extends string> = Partial<Record<Key, SheetCell>>;

/** A sheet's data rows keyed by alias, each with its row number in the sheet (header = 1). */
export interface KeyedRows<Key extends string> {
  present: ReadonlySet<Key>;
  rows: { number: number; cells: ImportRow<Key> }[];
}

/**
 * Maps each header to the first key (in table order) with a matching alias; when two
 * columns name one key, the one further right wins. Rows are numbered from 2 in the order
 * kept, so a skipped blank line does not count.
 */
export function keyRows<Key extends string>(table: SheetTable, aliases: AliasTable<Key>): KeyedRows<Key> {
  const keys = Object.keys(aliases) as Key[];
  const normalised = keys.map((key) => new Set(aliases[key].map(normalizeHeader)));
  const columnOf = new Map<Key, number>();
  table.headers.forEach((header, column) => {
    if (header === null) return;
    const text = normalizeHeader(header);
    const index = normalised.findIndex((names) => names.has(text));
    if (index >= 0) columnOf.set(keys[index], column);
  });
  const rows = table.rows.map((cells, index) => {
    const row: ImportRow<Key> = {};
    for (const [key, column] of columnOf) row[key] = cells[column];
    return { number: index + 2, cells: row };
  });
  return { present: new Set(columnOf.keys()), rows };
}

/** "Missing required column: Payee." / "Missing required columns: Date, Amount."; null when none. */
export function missingColumnsError<Key extends string>(
  present: ReadonlySet<Key>,
  required: readonly { key: Key; label: string }[],
): string | null {
  const missing = required.filter(({ key }) => !present.has(key)).map(({ label }) => label);
  if (missing.length === 0) return null;
  return `Missing required column${missing.length > 1 ? "s" : ""}: ${missing.join(", ")}.`;
}

/** The error of an amount cell that does not read; a credit is named as one. */
export function amountError(rowNumber: number, decimalPlaces: number, cell?: SheetCell): string {
  const credit = creditCellText(cell);
  if (credit !== null) return `Row ${rowNumber}: Amount ${credit} is a credit; only payments can be imported.`;
  const plural = decimalPlaces === 1 ? "" : "s";
  return `Row ${rowNumber}: Amount must be a valid number with up to ${decimalPlaces} decimal place${plural}.`;
}

export function dateError(rowNumber: number): string {
  return `Row ${rowNumber}: Date must be a valid date.`;
}

export const noPopulatedSheetError = "No populated worksheet was found in the selected file.";
export const unreadableFileError = "Failed to read the selected file.";
