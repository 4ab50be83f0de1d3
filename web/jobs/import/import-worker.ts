// Reads one spreadsheet off the main thread, so a large file never freezes the page.
import { readSpreadsheetFile, type ImportKind, type SpreadsheetFile } from "./read-spreadsheet.ts";

export interface ImportWorkerRequest {
  kind: ImportKind;
  file: SpreadsheetFile;
  decimalPlaces: number;
}

self.onmessage = (event: MessageEvent<ImportWorkerRequest>) => {
  const { kind, file, decimalPlaces } = event.data;
  self.postMessage(readSpreadsheetFile(kind, file, decimalPlaces));
};
