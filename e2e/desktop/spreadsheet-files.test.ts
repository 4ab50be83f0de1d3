// Spreadsheet files in the real window under Xvfb: the web view reads a spreadsheet on a
// worker thread from the app's own scheme, and a download from the page goes through
// GTK's save dialog, answered with keystrokes. (WebKit hands the file choosers of a view
// under WebDriver to the driver, so GTK's file chooser is tested natively.)
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chequeSampleFileName, chequeSampleRows } from "../../web/jobs/import/cheque-import.ts";
import { sampleCsvText } from "../../web/jobs/import/sample-template.ts";
import { answerDialog } from "./gtk-dialogs.ts";
import { automationBinary, launchApp, makeUserFolders, waitFor, type RunningApp, type Session } from "./webdriver.ts";

const pageValue = <T>(session: Session, script: string, ...args: unknown[]) =>
  session.execute<T | null>(script, ...args).then((value) => value ?? undefined);

// Offers `text` as a download the way the page does, and collects how each download ended.
async function offerDownload(session: Session, text: string, fileName: string): Promise<string> {
  return session.execute<string>(
    `const [text, fileName] = arguments;
     window.__downloadsEnded ??= [];
     if (!window.__listening) {
       window.__listening = true;
       window.addEventListener("marrowbeckfern:download-ended", (event) => window.__downloadsEnded.push(event.detail));
     }
     const url = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
     const link = document.createElement("a");
     link.href = url;
     link.download = fileName;
     document.body.append(link);
     link.click();
     link.remove();
     return url;`,
    text,
    fileName,
  );
}

const downloadEnd = (session: Session, index: number) =>
  waitFor(
    () => pageValue<{ url: string; status: string; message: string }>(session, "return (window.__downloadsEnded || [])[arguments[0]] ?? null", index),
    60_000,
    "the end of the download",
  );

describe("spreadsheet files in the main window", () => {
  const folders = makeUserFolders();
  const home = folders.env.HOME;
  const downloads = join(home, "Saved downloads");
  let app: RunningApp;

  beforeAll(async () => {
    mkdirSync(join(home, "config"), { recursive: true });
    mkdirSync(downloads);
    writeFileSync(join(home, "config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Saved downloads"\n');
    app = await launchApp({ ...folders.env, XDG_CONFIG_HOME: join(home, "config") });
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it("reads a spreadsheet on a worker thread served from the app's own scheme", async () => {
    const assets = join(automationBinary(), "..", "..", "web-dist", "assets");
    const worker = readdirSync(assets).find((name) => /^import-worker-.*\.js$/.test(name));
    expect(worker).toBeDefined();
    const result = await app.session.executeAsync<{ errors: string[]; data: { sheetName: string; cheques: { date: string }[] } | null }>(
      `const [url, text, done] = arguments;
       const worker = new Worker(url, { type: "module" });
       worker.onmessage = (event) => done(event.data);
       worker.onerror = (event) => done({ errors: ["worker: " + event.message], data: null });
       const bytes = new TextEncoder().encode(text);
       worker.postMessage({ kind: "cheques", file: { fileName: "sample.csv", bytes }, decimalPlaces: 2 });`,
      `tolvane://localhost/assets/${worker}`,
      sampleCsvText(chequeSampleRows),
    );
    expect(result.errors).toEqual([]);
    expect(result.data?.cheques.map(({ date }) => date)).toEqual(["15/05/2026", "15/06/2026"]);
  });

  it("saves a download whole in the Downloads folder, and says when nothing was saved", async () => {
    const { session } = app;
    const text = sampleCsvText(chequeSampleRows);
    const url = await offerDownload(session, text, chequeSampleFileName);
    // The save dialog opens in the Downloads folder with the page's name: Return saves there.
    await answerDialog("Save File", { keys: "Return" });
    expect(await downloadEnd(session, 0)).toEqual({ url, status: "saved", message: "" });
    expect(readFileSync(join(downloads, chequeSampleFileName))).toEqual(Buffer.from(text, "utf8"));

    const second = await offerDownload(session, "other bytes", "second.csv");
    await answerDialog("Save File", { keys: "Escape" });
    expect(await downloadEnd(session, 1)).toEqual({ url: second, status: "cancelled", message: "" });
    // Nothing half-written is left behind.
    expect(readdirSync(downloads)).toEqual([chequeSampleFileName]);
  });
});
