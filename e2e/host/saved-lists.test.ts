// The saved cheque jobs and saved payment vouchers pages in Chromium against the real
// Private host: paging, search and bank filter, deleting the last job of a page, opening a
// job, and a saved voucher's pages.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { freePort, hostProcess, openComputer, type Computer, type HostProcess } from "./harness.ts";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

const hostMachineId = "mac-4C4C4544-0042-3510-8051-B7C04F4E3232";
const screenshots = process.env.TOLVANE_E2E_SCREENSHOTS;

let browser: Browser;
let remote: RemoteServiceDouble;
let host: HostProcess;
let dataDir: string;
let office: Computer;

const banks = {
  enbd: { id: "b-enbd", name: "Emirates NBD" },
  gulf: { id: "b-gulf", name: "Gulf Trade Bank" },
};

async function hostCall(method: string, path: string, body?: unknown) {
  const answer = await fetch(`http://127.0.0.1:${host.port}${path}`, {
    method,
    headers: { "X-Device-Id": hostMachineId, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(answer.status).toBe(200);
  return (await answer.json()) as Record<string, unknown>;
}

// Jobs are saved oldest first, so the list (newest first) starts at the last one saved.
async function saveJob(index: number) {
  const bank = index % 3 === 0 ? banks.gulf : banks.enbd;
  await hostCall("POST", "/api/app/cheque-jobs", {
    bank,
    template: {
      id: `t-${bank.id}`,
      name: `${bank.name} Standard`,
      bankId: bank.id,
      currency: "AED",
      decimalPlaces: 2,
      imageUrl: "",
      imageWidth: 560,
      imageHeight: 256,
      fontSize: 18,
      fields: [],
    },
    payee: `Tenant ${index}`,
    currencyCode: "AED",
    decimalPlaces: 2,
    amount: "1,000.00",
    mode: "repeat",
    frequency: "1m",
    chequeCount: 1,
    startDate: "01/01/2026",
    voucherNo: `CN-${index}`,
    customer: "",
    unit: `U-${index}`,
    contactNo: "",
    propertyRef: "",
    cheques: [{ id: "repeat-0", number: 1, payee: `Tenant ${index}` }],
  });
}

async function snapshot(page: Page, name: string) {
  if (screenshots) await page.screenshot({ path: join(screenshots, `${name}.png`) });
}

const showing = (page: Page, text: string) => page.getByText(text, { exact: true }).waitFor();
const cardIds = (page: Page) =>
  page.locator("[data-saved-job]").evaluateAll((cards) => cards.map((card) => (card as HTMLElement).dataset.savedJob));

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
  dataDir = await mkdtemp(join(tmpdir(), "tolvane-host-"));
  host = hostProcess(await freePort(), dataDir);
  // Shared on the network, so the office reaches it at 127.0.0.2 as a second address of
  // this computer and never needs to start it.
  await host.start(true);
  const activated = await fetch(`http://127.0.0.1:${host.port}/api/private/activate`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      registration: { deploymentMode: "private", appType: "REAL_ESTATE", deviceId: hostMachineId, companyName: "Harbour Office" },
    }),
  });
  expect(activated.status).toBe(200);
  for (let index = 1; index <= 21; index += 1) await saveJob(index);

  office = await openComputer(browser, { remote });
  const registration = (await hostCall("GET", "/api/app/validate")).registration;
  await office.page.evaluate(
    ({ baseUrl, profile }) => {
      localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify({ mode: "private", apiBaseUrl: baseUrl, lanSharing: false }));
      localStorage.setItem("marrowbeckfern.registration", JSON.stringify(profile));
    },
    { baseUrl: `http://127.0.0.2:${host.port}/`, profile: registration },
  );
  await office.page.reload();
  await office.page.getByRole("navigation").first().waitFor();
});

afterAll(async () => {
  await office?.context.close();
  await host?.stop();
  await remote?.close();
  await browser?.close();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

describe("saved cheque jobs", () => {
  it("pages through the jobs newest first, searches from page 1 and filters by bank", async () => {
    const { page } = office;
    await page.getByRole("link", { name: "Saved Cheque Jobs" }).first().click();
    await showing(page, "Showing 1-10 of 21");
    expect((await cardIds(page)).length).toBe(10);
    await expect.poll(() => page.locator("[data-saved-job] h3").first().textContent()).toBe("Tenant 21");
    await page.getByRole("button", { name: "Next" }).click();
    await showing(page, "Showing 11-20 of 21");
    await snapshot(page, "saved-jobs-page-2");

    await page.getByRole("textbox", { name: "Search" }).fill("tenant 2");
    await showing(page, "Showing 1-3 of 3");
    await showing(page, "Page 1 of 1");
    expect(await page.locator("[data-saved-job] h3").allTextContents()).toEqual(["Tenant 21", "Tenant 20", "Tenant 2"]);

    await page.getByRole("button", { name: "Reset" }).click();
    await showing(page, "Showing 1-10 of 21");
    await page.getByRole("combobox", { name: "Bank" }).click();
    // Every bank of the saved jobs is offered, in name order after "All banks".
    expect(await page.getByRole("option").allTextContents()).toEqual(["All banks", "Emirates NBD", "Gulf Trade Bank"]);
    await page.getByRole("option", { name: "Gulf Trade Bank" }).click();
    await showing(page, "Showing 1-7 of 7");
    const shownBanks = await page.locator("[data-saved-job]").allTextContents();
    expect(shownBanks.every((text) => text.includes("Gulf Trade Bank / Gulf Trade Bank Standard"))).toBe(true);
    await page.getByRole("combobox", { name: "Bank" }).click();
    expect(await page.getByRole("option").allTextContents()).toEqual(["All banks", "Emirates NBD", "Gulf Trade Bank"]);
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Reset" }).click();
    await showing(page, "Showing 1-10 of 21");
  });

  it("deletes the only job of the last page and moves back to the page before", async () => {
    const { page } = office;
    await page.getByRole("button", { name: "Next" }).click();
    await page.getByRole("button", { name: "Next" }).click();
    await showing(page, "Showing 21-21 of 21");
    expect(await cardIds(page)).toHaveLength(1);
    await page.getByRole("button", { name: "Delete Tenant 1" }).click();
    const confirm = page.getByRole("alertdialog");
    await confirm.getByText("This will permanently remove tenant 1 from saved cheque jobs.").waitFor();
    await confirm.getByRole("button", { name: "Delete" }).click();
    await showing(page, "Showing 11-20 of 20");
    await showing(page, "Page 2 of 2");
    const stored = (await hostCall("GET", "/api/app/cheque-jobs?pageSize=50")).jobs as { payee: string }[];
    expect(stored.map((job) => job.payee)).not.toContain("Tenant 1");
    expect(stored).toHaveLength(20);
  });

  it("opens a job from its card into the cheque-job view", async () => {
    const { page } = office;
    await page.locator("[data-saved-job] h3", { hasText: "Tenant 11" }).click();
    await page.getByRole("heading", { name: "Saved Cheque Jobs" }).waitFor({ state: "detached" });
    const current = page.locator('[aria-current="page"]').first();
    await expect.poll(() => current.textContent()).toContain("Print Cheques");
  });
});

describe("saved payment vouchers", () => {
  it("lists a saved voucher and shows its pages, the second headed as a continuation", async () => {
    const cheques = Array.from({ length: 13 }, (_, index) => ({
      number: index + 1,
      date: `${String(index + 1).padStart(2, "0")}/02/2026`,
      amount: "1,000.00",
      payee: "Sara Haddad",
      remarks: "",
    }));
    await hostCall("POST", "/api/app/payment-vouchers", {
      templateId: "t-b-enbd",
      templateName: "Emirates NBD Standard",
      bankLabel: "Emirates NBD",
      voucherNo: "CN-13",
      customer: "Sara Haddad",
      unit: "U-13",
      contactNo: "",
      propertyRef: "",
      memo: "Rent",
      currencyCode: "AED",
      decimalPlaces: 2,
      totalAmount: "13,000.00",
      chequeCount: 13,
      cheques,
    });
    const { page } = office;
    await page.getByRole("link", { name: "Saved Payment Vouchers" }).first().click();
    const row = page.getByRole("button", { name: /CN-13 \/ Sara Haddad/ });
    await row.waitFor();
    expect(await row.textContent()).toContain("13 cheques");
    expect(await row.textContent()).toContain("Emirates NBD / Emirates NBD Standard");
    await row.click();
    const viewer = page.getByRole("dialog", { name: "CN-13" });
    await viewer.getByText("Page 2 of 2").waitFor();
    await viewer.getByText("Voucher Continuation").waitFor();
    await viewer.getByText("** Thirteen Thousand Only **").waitFor();
    await snapshot(page, "saved-voucher-viewer");
    const deck = page.locator('[data-print-deck-root="saved-payment-voucher"]');
    expect(await deck.getAttribute("data-print-active")).toBe("false");
    expect(await deck.locator(".print-page").count()).toBe(2);
  });
});
