// Opens a spreadsheet file with SheetJS and hands back the first sheet that holds a row.
import { read, SSF, utils, type CellObject, type ParsingOptions, type WorkBook, type WorkSheet } from "@e965/xlsx";
import { cellText, serialDateDay, type SheetCell } from "./sheet-cells.ts";

/**
 * A sheet as the import rules read it: the header texts (null for an empty header cell or
 * a repeat of an earlier header, which match no column) and the data rows under them,
 * each one cell per header, with rows that are blank throughout left out.
 */
export interface SheetTable {
  sheetName: string;
  headers: (string | null)[];
  rows: SheetCell[][];
}

const zipSignature = [0x50, 0x4b, 0x03, 0x04];
const compoundFileSignature = [0xd0, 0xcf, 0x11, 0xe0];

function startsWith(bytes: Uint8Array, signature: number[]): boolean {
  return signature.every((byte, index) => bytes[index] === byte);
}

// Text files are decoded here rather than by SheetJS, which would take UTF-8 bytes for
// Latin-1. A file that is not UTF-8 is most likely from an old Windows program.
function decodeText(bytes: Uint8Array): string {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

const commonOptions: ParsingOptions = {
  dense: true,
  raw: true, // CSV and other text stays text, so our own date, amount and phone rules apply
  cellNF: true, // number formats tell a date cell from a number
  cellText: false,
  cellHTML: false,
  cellFormula: false,
};

function openWorkbook(bytes: Uint8Array, fileName: string): WorkBook {
  const binary = startsWith(bytes, zipSignature) || startsWith(bytes, compoundFileSignature);
  const extension = /\.([a-z]+)$/i.exec(fileName)?.[1]?.toLowerCase();
  if (!binary && (extension === "csv" || extension === "tsv")) {
    return read(decodeText(bytes), { ...commonOptions, type: "string", FS: extension === "tsv" ? "\t" : undefined });
  }
  return read(bytes, { ...commonOptions, type: "array" });
}

function sheetCell(cell: CellObject | undefined, date1904: boolean): SheetCell {
  if (!cell) return "";
  const value = cell.v;
  switch (cell.t) {
    case "s":
      return typeof value === "string" ? value : "";
    case "b":
      return value === true;
    case "n": {
      if (typeof value !== "number") return "";
      if (cell.z !== undefined && SSF.is_date(cell.z)) return serialDateDay(value, date1904) ?? value;
      return value;
    }
    case "d": {
      if (value instanceof Date) {
        return { year: value.getFullYear(), month: value.getMonth() + 1, day: value.getDate() };
      }
      // An ISO text names its day first, the way SheetJS writes date cells.
      const day = typeof value === "string" ? /^(\d{4})-(\d{2})-(\d{2})/.exec(value) : null;
      return day ? { year: Number(day[1]), month: Number(day[2]), day: Number(day[3]) } : "";
    }
    default:
      // Stubs and formula errors carry no value.
      return "";
  }
}

function sheetTable(sheetName: string, sheet: WorkSheet, date1904: boolean): SheetTable | null {
  const data = (sheet["!data"] ?? []) as (CellObject[] | undefined)[];
  if (!sheet["!ref"]) return null;
  const range = utils.decode_range(sheet["!ref"]);
  const width = (row: CellObject[] | undefined) => Math.min(range.e.c + 1, row?.length ?? 0);

  const headerRow = data[range.s.r];
  const seen = new Set<string>();
  const headers: (string | null)[] = [];
  for (let column = range.s.c; column < width(headerRow); column += 1) {
    const text = cellText(sheetCell(headerRow?.[column], date1904));
    headers.push(text === "" || seen.has(text) ? null : text);
    seen.add(text);
  }

  const rows: SheetCell[][] = [];
  for (let index = range.s.r + 1; index <= range.e.r; index += 1) {
    const row = data[index];
    if (!row) continue;
    const cells: SheetCell[] = [];
    let blank = true;
    for (let column = range.s.c; column < Math.max(width(row), range.s.c + headers.length); column += 1) {
      const cell = sheetCell(row[column], date1904);
      if (blank && cellText(cell) !== "") blank = false;
      if (column - range.s.c < headers.length) cells.push(cell);
    }
    if (!blank) rows.push(cells);
  }
  return rows.length > 0 ? { sheetName, headers, rows } : null;
}

/**
 * The first sheet, in workbook order, with at least one row that is not blank; null when
 * there is none. Throws the reader's own message for a file it cannot open.
 */
export function readFirstPopulatedSheet(bytes: Uint8Array, fileName: string): SheetTable | null {
  const workbook = openWorkbook(bytes, fileName);
  const date1904 = workbook.Workbook?.WBProps?.date1904 === true;
  for (const name of workbook.SheetNames) {
    const sheet = workbook.Sheets[name];
    const table = sheet ? sheetTable(name, sheet, date1904) : null;
    if (table) return table;
  }
  return null;
}
