// The general workspace's main road in Chromium against the real Private host: a
// chequebook is made, two cheques with payment details are entered, saved and one printed,
// both are found in the directory, and reconciliation sets and filters their statuses.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { seedGeneralWorkspace } from "./general-workspace.ts";
import { freePort, hostProcess, openComputer, type Computer, type HostProcess } from "./harness.ts";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

const deviceId = "mac-0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const screenshots = process.env.TOLVANE_E2E_SCREENSHOTS;

let browser: Browser;
let remote: RemoteServiceDouble;
let host: HostProcess;
let dataDir: string;
let computer: Computer;

async function snapshot(page: Page, name: string) {
  if (screenshots) await page.screenshot({ path: join(screenshots, `${name}.png`), fullPage: true });
}

async function hostCall(method: string, path: string, body?: unknown) {
  const answer = await fetch(`http://127.0.0.1:${host.port}${path}`, {
    method,
    headers: { "X-Device-Id": deviceId, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(answer.status).toBe(200);
  return (await answer.json()) as Record<string, any>;
}

const storedCheques = async () => (await hostCall("GET", "/api/app/general-cheques?pageSize=50")).cheques as Record<string, any>[];

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
  dataDir = await mkdtemp(join(tmpdir(), "tolvane-general-"));
  host = hostProcess(await freePort(), dataDir);
  await host.start(false);
  await seedGeneralWorkspace(`http://127.0.0.1:${host.port}/`, deviceId);
  for (const name of ["Dana Stone", "Sam Lee"]) await hostCall("POST", "/api/app/payees", { name });

  computer = await openComputer(browser, { remote, shell: { machineId: deviceId, deviceName: "Office PC", host } });
  const { page } = computer;
  // Each print is answered at once, as a printer that took the page would, and the deck
  // shown at that moment is kept for the test.
  await page.addInitScript(() => {
    const printed: { pages: number; ready: string | null; text: string }[] = [];
    (window as unknown as { __printed: unknown }).__printed = printed;
    window.print = () => {
      const deck = document.querySelector('[data-print-active="true"]');
      printed.push({
        pages: deck?.querySelectorAll(".print-page").length ?? 0,
        ready: deck?.getAttribute("data-print-deck-ready") ?? null,
        text: document.querySelector('[data-print-active="true"] img') ? "image" : "none",
      });
      setTimeout(() => window.dispatchEvent(new Event("afterprint")), 0);
    };
  });
  await page.evaluate(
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
  await page.reload();
});

afterAll(async () => {
  await computer?.context.close();
  await host?.stop();
  await remote?.close();
  await browser?.close();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

async function choosePayee(page: Page, name: string) {
  await page.locator("#pay-to").click();
  await page.locator('[data-slot="payee-panel"]').getByRole("button", { name }).click();
}

async function fillRow(page: Page, index: number, docNo: string, amount: string) {
  await page.getByLabel(`Doc No ${index}`).fill(docNo);
  await page.getByLabel(`Amount ${index}`).fill(amount);
}

describe("a general workspace", () => {
  it("makes a chequebook and enters, saves and prints cheques from it", async () => {
    const { page } = computer;
    await page.getByRole("heading", { name: "Add Chequebook" }).waitFor();
    await page.locator("#chequebook-bank").click();
    await page.getByRole("option", { name: "Harbour Bank" }).click();
    await page.getByLabel("2. Account Number").fill("ACC-77");
    await page.getByLabel("3. Starting Cheque Number").fill("1001");
    await page.getByLabel("4. Ending Cheque Number").fill("1050");
    await page.getByRole("button", { name: "Harbour Classic" }).click();
    await page.getByRole("button", { name: "Create chequebook" }).click();
    await page.getByRole("button", { name: "Open Harbour Classic" }).click();

    // The first cheque: the first number of the book, two invoices, saved.
    const number = page.locator("#cheque-number");
    await expect.poll(() => number.textContent()).toBe("1001");
    await choosePayee(page, "Dana Stone");
    await expect.poll(() => page.locator("#payee-name").inputValue()).toBe("Dana Stone");
    await page.getByLabel("Remark (Memo)").fill("May rent");
    await page.getByLabel("Voucher No").fill("PV-42");
    await fillRow(page, 1, "INV-1001", "1000.50");
    await page.getByRole("button", { name: "Add row" }).click();
    await fillRow(page, 2, "INV-1002", "250");
    await expect.poll(() => page.getByLabel("Amount", { exact: true }).inputValue()).toBe("1,250.50");
    await snapshot(page, "general-cheque-entry");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(async () => (await storedCheques()).length).toBe(1);
    const [first] = await storedCheques();
    expect(first).toMatchObject({
      chequeNumber: 1001,
      voucherNo: "42",
      payee: "Dana Stone",
      payeeName: "Dana Stone",
      amount: "1,250.50",
      memo: "May rent",
      status: "Issued",
      bank: { name: "Harbour Bank" },
      template: { name: "Harbour Classic" },
    });
    expect(first.paymentDetails.map((detail: Record<string, string>) => [detail.docNo, detail.amount])).toEqual([
      ["INV-1001", "1,000.50"],
      ["INV-1002", "250"],
    ]);

    // Its payment voucher lists the invoices it pays.
    await page.getByRole("button", { name: "Payment Voucher" }).click();
    const voucher = page.getByRole("dialog", { name: "Payment Voucher" });
    await voucher.getByText("INV-1002").first().waitFor();
    expect(await voucher.textContent()).toContain("1,250.50");
    await snapshot(page, "general-cheque-voucher");
    await voucher.getByRole("button", { name: "Close" }).first().click();

    // A second cheque after a reset: the next number, printed, which saves it first.
    await page.getByRole("button", { name: "Reset" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Reset" }).click();
    await expect.poll(() => number.textContent()).toBe("1002");
    await choosePayee(page, "Sam Lee");
    await page.getByLabel("Payee Name").fill("Samuel Lee");
    await fillRow(page, 1, "INV-2001", "75.25");
    await page.getByRole("button", { name: "Print", exact: true }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed: unknown[] }).__printed))
      .toEqual([{ pages: 1, ready: "true", text: "image" }]);
    await page.getByRole("dialog", { name: "Cheque Preview" }).waitFor();
    await snapshot(page, "general-cheque-preview");
    const cheques = await storedCheques();
    expect(cheques.map((cheque) => [cheque.chequeNumber, cheque.payeeName, cheque.amount])).toEqual([
      [1002, "Samuel Lee", "75.25"],
      [1001, "Dana Stone", "1,250.50"],
    ]);
    await page.getByRole("button", { name: "Close" }).first().click();
  });

  it("finds both cheques in the directory and opens one again", async () => {
    const { page } = computer;
    await page.getByRole("link", { name: "Cheques Directory" }).first().click();
    const rows = page.locator('[data-slot="cheque-row"]');
    await expect.poll(() => rows.count()).toBe(2);
    await expect.poll(() => page.getByText("Showing 1-2 of 2").count()).toBe(1);
    await page.getByLabel("Search", { exact: true }).fill("inv-100");
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringContaining("Dana Stone")]);
    await snapshot(page, "cheques-directory");

    await rows.first().getByRole("button", { name: "View" }).click();
    await expect.poll(() => page.locator("#cheque-number").textContent()).toBe("1001");
    expect(await page.getByLabel("Doc No 2").inputValue()).toBe("INV-1002");
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("heading", { name: "Cheques Directory" }).waitFor();
  });

  it("reconciles cheques and filters them by their whole status", async () => {
    const { page } = computer;
    await page.getByRole("link", { name: "Cheques Reconciliation" }).first().click();
    const rows = page.locator('[data-slot="cheque-row"]');
    await expect.poll(() => rows.count()).toBe(2);

    const setStatus = async (payee: string, status: string) => {
      await page.getByRole("combobox", { name: `Status of ${payee}` }).click();
      await page.getByRole("option", { name: status, exact: true }).click();
      await expect
        .poll(async () => (await storedCheques()).find((cheque) => cheque.payeeName === payee)?.status)
        .toBe(status);
    };
    await setStatus("Dana Stone", "Honored");
    await setStatus("Samuel Lee", "Dishonored");
    await snapshot(page, "cheques-reconciliation");

    await page.getByRole("combobox", { name: "Status filter" }).click();
    await page.getByRole("option", { name: "Honored", exact: true }).click();
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringContaining("Dana Stone")]);
    await page.getByRole("combobox", { name: "Status filter" }).click();
    await page.getByRole("option", { name: "Dishonored", exact: true }).click();
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringContaining("Samuel Lee")]);
  });
});
