// Spreadsheet files built in memory for tests and benchmarks.
import { utils, write, type CellObject } from "@e965/xlsx";
import type { SpreadsheetFile } from "../read-spreadsheet.ts";

export type WorkbookType = "xlsx" | "xlsm" | "xls" | "ods";

export function csvFile(text: string, fileName = "import.csv"): SpreadsheetFile {
  return { fileName, bytes: new TextEncoder().encode(text) };
}

/** A workbook date cell: the serial number of the day with a date format, as spreadsheets store it. */
export function dateCell(year: number, month: number, day: number, time = 0): CellObject {
  const serial = (Date.UTC(year, month - 1, day) - Date.UTC(1899, 11, 30)) / 86_400_000 + time;
  return { t: "n", v: serial, z: "dd/mm/yyyy" };
}

export function workbookFile(
  bookType: WorkbookType,
  sheets: { name: string; rows: unknown[][] }[],
  fileName = `import.${bookType}`,
): SpreadsheetFile {
  const workbook = utils.book_new();
  for (const { name, rows } of sheets) utils.book_append_sheet(workbook, utils.aoa_to_sheet(rows), name);
  const bytes = write(workbook, { type: "array", bookType: bookType === "xls" ? "biff8" : bookType }) as ArrayBuffer;
  return { fileName, bytes: new Uint8Array(bytes) };
}
