// Spreadsheet import in Chromium against the cloud record contract of the remote
// service's double: the job editor's sample, downloaded and imported back, fills the job
// with its two cheques.
import { chromium, type Browser } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { chequeSampleFileName, chequeSampleRows } from "../../web/jobs/import/cheque-import.ts";
import { sampleCsvText } from "../../web/jobs/import/sample-template.ts";
import { openComputer } from "./harness.ts";
import { importSample } from "./import-sample.ts";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

let browser: Browser;
let remote: RemoteServiceDouble;

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
  // The office's own bank and template, kept by the service as cloud records.
  const save = (path: string, record: unknown) =>
    fetch(new URL(path, remote.url), {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Device-Id": "office-admin" },
      body: JSON.stringify(record),
    });
  const [bank] = remote.catalog.banks;
  const [template] = remote.catalog.templates;
  await save("/api/app/banks", bank);
  await save("/api/app/cheque-templates", template);
});

afterAll(async () => {
  await remote?.close();
  await browser?.close();
});

it("imports the downloaded cheque sample into a job", async () => {
  const { page, context } = await openComputer(browser, { remote });
  try {
    await page.getByRole("radio", { name: /Cloud/ }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Harbour Bank" }).click();
    // The card keeps a loading shimmer while its picture loads; the press does not wait for it.
    await page.getByRole("button", { name: "Harbour standard" }).first().dispatchEvent("click");
    await page.getByRole("button", { name: "Import", exact: true }).click();
    await importSample(page, "Import Cheques", "cheque-import-file", chequeSampleFileName, sampleCsvText(chequeSampleRows), "2 to import");

    await expect.poll(() => page.getByLabel("Amount of cheque 1").inputValue()).toBe("1,250.00");
    const dates = await page.locator("table button").allInnerTexts();
    expect(dates.filter((text) => /^\d\d\/\d\d\/\d{4}$/.test(text))).toEqual(["15/05/2026", "15/06/2026"]);
    expect(await page.getByLabel("Voucher No").inputValue()).toBe("PV-1001");
    expect(await page.getByLabel("Amount of cheque 3").count()).toBe(0);
  } finally {
    await context.close();
  }
});
