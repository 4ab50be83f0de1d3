// Payment details imported into a general cheque in Chromium against the real Private
// host: the entry page's sample, downloaded and imported back, fills the cheque's rows,
// total and voucher number, and the saved cheque keeps them.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { paymentDetailSampleFileName, paymentDetailSampleRows } from "../../web/jobs/import/payment-detail-import.ts";
import { sampleCsvText } from "../../web/jobs/import/sample-template.ts";
import { seedGeneralWorkspace } from "./general-workspace.ts";
import { freePort, hostProcess, openComputer, type Computer, type HostProcess } from "./harness.ts";
import { importSample } from "./import-sample.ts";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

const deviceId = "mac-5D6E7F80-9A1B-2C3D-4E5F-60718293A4B5";

let browser: Browser;
let remote: RemoteServiceDouble;
let host: HostProcess;
let dataDir: string;
let computer: Computer;

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
  dataDir = await mkdtemp(join(tmpdir(), "tolvane-general-import-"));
  host = hostProcess(await freePort(), dataDir);
  await host.start(false);
  await seedGeneralWorkspace(`http://127.0.0.1:${host.port}/`, deviceId);
  computer = await openComputer(browser, { remote, shell: { machineId: deviceId, deviceName: "Office PC", host } });
  await computer.page.evaluate(
    ({ port, deviceId }) => {
      localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify({ mode: "private", apiBaseUrl: `http://127.0.0.1:${port}/`, lanSharing: false }));
      localStorage.setItem("marrowbeckfern.deviceId", deviceId);
      localStorage.setItem(
        "marrowbeckfern.registration",
        JSON.stringify({ deploymentMode: "private", appType: "GENERAL", deviceId, companyName: "Harbour Office" }),
      );
    },
    { port: host.port, deviceId },
  );
  await computer.page.reload();
});

afterAll(async () => {
  await computer?.context.close();
  await host?.stop();
  await remote?.close();
  await browser?.close();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

it("imports the downloaded payment-details sample into a general cheque and saves it", async () => {
  const { page } = computer;
  await page.getByRole("heading", { name: "Add Chequebook" }).waitFor();
  await page.locator("#chequebook-bank").click();
  await page.getByRole("option", { name: "Harbour Bank" }).click();
  await page.getByLabel("2. Account Number").fill("ACC-91");
  await page.getByLabel("3. Starting Cheque Number").fill("2001");
  await page.getByLabel("4. Ending Cheque Number").fill("2050");
  await page.getByRole("button", { name: "Harbour Classic" }).click();
  await page.getByRole("button", { name: "Create chequebook" }).click();
  await page.getByRole("button", { name: "Open Harbour Classic" }).click();
  await expect.poll(() => page.locator("#cheque-number").textContent()).toBe("2001");

  await page.getByRole("button", { name: "Excel Import" }).click();
  await importSample(
    page,
    "Import Payment Details",
    "payment-details-import-file",
    paymentDetailSampleFileName,
    sampleCsvText(paymentDetailSampleRows),
    "2 to import",
  );
  await expect.poll(() => page.getByLabel("Doc No 2").inputValue()).toBe("INV-1002");
  expect(await page.getByLabel("Doc No 1").inputValue()).toBe("INV-1001");
  expect(await page.getByLabel("Amount", { exact: true }).inputValue()).toBe("2,070.50");
  expect(await page.getByLabel("Voucher No").inputValue()).toBe("PV-1001");
  expect(await page.getByLabel("Doc No 3").count()).toBe(0);

  await page.locator("#pay-to").click();
  await page.locator('[data-slot="payee-panel"]').getByRole("button", { name: "Add payee" }).click();
  await page.getByRole("dialog").getByLabel("Payee name").fill("Gulf Supplies");
  await page.getByRole("dialog").getByRole("button", { name: "Save payee" }).click();
  await expect.poll(() => page.locator("#payee-name").inputValue()).toBe("Gulf Supplies");
  await page.getByRole("button", { name: "Save", exact: true }).click();

  const stored = async () => {
    const answer = await fetch(`http://127.0.0.1:${host.port}/api/app/general-cheques?pageSize=50`, { headers: { "X-Device-Id": deviceId } });
    return ((await answer.json()) as { cheques: Record<string, any>[] }).cheques;
  };
  await expect.poll(async () => (await stored()).length).toBe(1);
  const [cheque] = await stored();
  expect(cheque).toMatchObject({ chequeNumber: 2001, payee: "Gulf Supplies", amount: "2,070.50", voucherNo: "PV-1001" });
  expect(cheque.paymentDetails.map((detail: Record<string, string>) => [detail.docNo, detail.date, detail.refNo, detail.description, detail.amount])).toEqual([
    ["INV-1001", "15/05/2026", "REF-9001", "Office supplies", "1,250.00"],
    ["INV-1002", "17/05/2026", "REF-9002", "Consulting fees", "820.50"],
  ]);
});
