// The cheque-job road in Chromium against the real Private host: a three-cheque schedule
// is filled in, one cheque edited, the job saved, opened again from the saved jobs and
// printed with "Print All".
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { hostSetup, jobBank, jobTemplate } from "../cheque-job-fixture.ts";
import { freePort, hostProcess, openComputer, type HostProcess } from "./harness.ts";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

const machineId = "mac-4C4C4544-0042-3510-8051-B7C04F4E3999";
const payee = "Coral Properties";

let browser: Browser;
let remote: RemoteServiceDouble;
let host: HostProcess;
let dataDir: string;

const hostUrl = (path: string) => `http://127.0.0.1:${host.port}${path}`;
const asHost = { "Content-Type": "application/json", "X-Device-Id": machineId };

async function savedJobs(): Promise<Record<string, unknown>[]> {
  const answer = await fetch(hostUrl("/api/app/cheque-jobs?page=1&pageSize=50"), { headers: asHost });
  return ((await answer.json()) as { jobs: Record<string, unknown>[] }).jobs;
}

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
  dataDir = await mkdtemp(join(tmpdir(), "tolvane-jobs-"));
  host = hostProcess(await freePort(), dataDir);
  await host.start(false);
  const setup = await fetch(hostUrl("/api/private/activate"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(hostSetup(machineId)),
  });
  expect(setup.status).toBe(200);
  const saved = await fetch(hostUrl("/api/app/payees"), { method: "POST", headers: asHost, body: JSON.stringify({ name: payee }) });
  expect(saved.status).toBe(200);
});

afterAll(async () => {
  await host?.stop();
  await remote?.close();
  await browser?.close();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

// A computer of the office, signed in to the host, on the editor of the fixture's template.
async function openJobEditor() {
  const { page } = await openComputer(browser, { remote, shell: { machineId, deviceName: "Office PC", host } });
  await page.evaluate(
    ([registration, config]) => {
      localStorage.setItem("marrowbeckfern.registration", registration);
      localStorage.setItem("marrowbeckfern.runtimeConfig", config);
    },
    [
      JSON.stringify(hostSetup(machineId).registration),
      JSON.stringify({ mode: "private", apiBaseUrl: hostUrl("/"), lanSharing: false }),
    ],
  );
  await page.reload();

  await page.getByRole("button", { name: jobBank.name, exact: true }).click();
  await page.getByRole("button", { name: jobTemplate.name, exact: true }).click();
  return page;
}

// Stands in for the print dialog: records the pages the deck holds, then ends printing.
async function catchPrinting(page: Awaited<ReturnType<typeof openJobEditor>>) {
  await page.evaluate(() => {
    const printed: { pages: number; painted: number }[] = [];
    (window as unknown as { __printed: typeof printed }).__printed = printed;
    window.print = () => {
      // A painted page holds the images of its inked pieces; a fallback page draws its texts.
      const pages = [...(document.querySelector('[data-print-deck-root="true"]')?.querySelectorAll(".print-page") ?? [])];
      printed.push({
        pages: pages.length,
        painted: pages.filter((sheet) => sheet.querySelector("img") && !sheet.querySelector("[data-print-fallback]")).length,
      });
      setTimeout(() => window.dispatchEvent(new Event("afterprint")), 0);
    };
  });
}

describe("a cheque job on the Private host", () => {
  it("is filled in, edited, saved, opened again and printed", async () => {
    const page = await openJobEditor();
    await page.getByLabel("Pay to").click();
    await page.getByRole("button", { name: payee, exact: true }).click();
    await page.getByLabel("Amount", { exact: true }).fill("3000");
    await page.getByRole("radio", { name: "Split" }).click();
    await page.getByLabel("No of cheques").fill("3");
    await page.getByLabel("No of cheques").blur();
    await page.getByLabel("Amount of cheque 3", { exact: true }).waitFor();
    await page.getByLabel("Amount of cheque 2", { exact: true }).fill("1500.256");
    const amounts = () =>
      Promise.all([1, 2, 3].map((n) => page.getByLabel(`Amount of cheque ${n}`, { exact: true }).inputValue()));
    expect(await amounts()).toEqual(["1,000.00", "1,500.25", "1,000.00"]);
    await page.getByRole("button", { name: "Save Job" }).click();
    await page.getByText("Cheque job saved.").waitFor();

    const [stored] = await savedJobs();
    expect(stored).toMatchObject({ payee, amount: "3,000", mode: "split", chequeCount: 3 });
    expect((stored.chequeOverrides as Record<string, unknown>)["split-1"]).toMatchObject({ amount: "1,500.25", payee });
    expect((stored.cheques as { amount: string }[]).map((cheque) => cheque.amount)).toEqual(["1,000.00", "1,500.25", "1,000.00"]);

    await page.getByRole("link", { name: "Saved Cheque Jobs" }).first().click();
    await page.getByRole("button", { name: "View" }).first().click();
    await page.getByRole("button", { name: "Saved Jobs" }).waitFor();
    expect(await amounts()).toEqual(["1,000.00", "1,500.25", "1,000.00"]);

    await catchPrinting(page);
    await page.getByRole("button", { name: "Print All" }).click();
    await page.waitForFunction(() => (document.getElementById("job-amount") as HTMLInputElement | null)?.value === "");
    expect(await page.evaluate(() => (window as unknown as { __printed: unknown }).__printed)).toEqual([{ pages: 3, painted: 3 }]);

    // The printed job was saved in place; the editor now holds a new job of its own.
    const after = await savedJobs();
    expect(after.map((job) => job.id)).toEqual([stored.id]);
    await page.getByLabel("Amount", { exact: true }).fill("10");
    await page.getByRole("button", { name: "Save Job" }).click();
    await expect.poll(async () => (await savedJobs()).length).toBe(2);
    await page.getByRole("button", { name: "Saved Jobs" }).click();
    await page.getByRole("heading", { name: "Saved Cheque Jobs" }).waitFor();
  });

  it("saved with Save Job and then printed with Print All stays one saved job", async () => {
    const before = new Set((await savedJobs()).map((job) => job.id));
    const page = await openJobEditor();
    await page.getByLabel("Pay to").click();
    await page.getByRole("button", { name: payee, exact: true }).click();
    await page.getByLabel("Amount", { exact: true }).fill("750");
    await page.getByRole("button", { name: "Save Job" }).click();
    await page.getByText("Cheque job saved.").waitFor();
    const added = (await savedJobs()).filter((job) => !before.has(job.id));
    expect(added).toHaveLength(1);

    await catchPrinting(page);
    await page.getByRole("button", { name: "Print All" }).click();
    await page.waitForFunction(() => (document.getElementById("job-amount") as HTMLInputElement | null)?.value === "");
    expect(await page.evaluate(() => (window as unknown as { __printed: unknown }).__printed)).toEqual([{ pages: 1, painted: 1 }]);
    const afterPrinting = (await savedJobs()).filter((job) => !before.has(job.id));
    expect(afterPrinting).toEqual([expect.objectContaining({ id: added[0].id, payee, amount: "750" })]);
  });
});
