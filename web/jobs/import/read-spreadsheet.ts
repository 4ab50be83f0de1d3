// From a file's bytes to a checked import result: the part that runs off the main thread.
import { parseChequeImportRows, type ChequeImportResult } from "./cheque-import.ts";
import { noPopulatedSheetError, unreadableFileError, type ImportResult } from "./import-rows.ts";
import { parsePaymentDetailImportRows, type PaymentDetailImportResult } from "./payment-detail-import.ts";
import { readFirstPopulatedSheet } from "./sheet-reader.ts";

export interface ImportResults {
  cheques: ChequeImportResult;
  "payment-details": PaymentDetailImportResult;
}

export type ImportKind = keyof ImportResults;

const rowParsers = {
  cheques: parseChequeImportRows,
  "payment-details": parsePaymentDetailImportRows,
} satisfies { [Kind in ImportKind]: unknown };

export interface SpreadsheetFile {
  fileName: string;
  bytes: Uint8Array;
}

/** Never throws: a file the reader cannot open becomes a result with the reader's message. */
export function readSpreadsheetFile<Kind extends ImportKind>(
  kind: Kind,
  { fileName, bytes }: SpreadsheetFile,
  decimalPlaces: number,
): ImportResults[Kind] {
  try {
    const table = readFirstPopulatedSheet(bytes, fileName);
    if (!table) return { fileName, errors: [noPopulatedSheetError], data: null } as ImportResults[Kind];
    return rowParsers[kind](fileName, table, decimalPlaces) as ImportResults[Kind];
  } catch (failure) {
    return readFailure(fileName, failure) as ImportResults[Kind];
  }
}

export function readFailure(fileName: string, failure: unknown): ImportResult<never> {
  const message = failure instanceof Error ? failure.message : typeof failure === "string" ? failure : "";
  return { fileName, errors: [message || unreadableFileError], data: null };
}
