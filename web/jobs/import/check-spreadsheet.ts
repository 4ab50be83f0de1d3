// Checks a chosen spreadsheet on a worker thread, where the page has one.
import type { ImportWorkerRequest } from "./import-worker.ts";
import { readFailure, type ImportKind, type ImportResults } from "./read-spreadsheet.ts";

/**
 * The checked result for a chosen file. Aborting stops the worker; the promise then never
 * settles, since nobody is waiting for it any more.
 */
export async function checkSpreadsheetFile<Kind extends ImportKind>(
  kind: Kind,
  file: File,
  decimalPlaces: number,
  signal?: AbortSignal,
): Promise<ImportResults[Kind]> {
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (failure) {
    return readFailure(file.name, failure) as ImportResults[Kind];
  }
  const request: ImportWorkerRequest = { kind, file: { fileName: file.name, bytes }, decimalPlaces };
  if (typeof Worker === "undefined") {
    const { readSpreadsheetFile } = await import("./read-spreadsheet.ts");
    return readSpreadsheetFile(kind, request.file, decimalPlaces);
  }
  return new Promise((resolve) => {
    const worker = new Worker(new URL("./import-worker.ts", import.meta.url), { type: "module" });
    const finish = (result: ImportResults[Kind]) => {
      worker.terminate();
      resolve(result);
    };
    worker.onmessage = (event: MessageEvent<ImportResults[Kind]>) => finish(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      finish(readFailure(file.name, event.message) as ImportResults[Kind]);
    };
    worker.onmessageerror = () => finish(readFailure(file.name, "") as ImportResults[Kind]);
    signal?.addEventListener("abort", () => worker.terminate(), { once: true });
    worker.postMessage(request, [bytes.buffer as ArrayBuffer]);
  });
}
