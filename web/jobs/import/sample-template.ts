// The sample spreadsheets a user can download, fill in and import back.
import { offerDownload, type DownloadOutcome } from "./file-download.ts";

/** Every cell quoted (inner quotes doubled), cells joined by ",", rows by a line feed. */
export function sampleCsvText(rows: readonly (readonly string[])[]): string {
  return rows.map((row) => row.map((cell) => `"${cell.replaceAll('"', '""')}"`).join(",")).join("\n");
}

export function downloadSampleTemplate(rows: readonly (readonly string[])[], fileName: string): Promise<DownloadOutcome> {
  return offerDownload(new Blob([sampleCsvText(rows)], { type: "text/csv;charset=utf-8" }), fileName);
}
