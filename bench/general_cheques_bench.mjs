// General cheques at office scale: 10,000 cheques on a real Private host, 2,000 of them in
// one chequebook. Prints the directory's filtered page latency (target p99 under 50 ms,
// with the unfiltered first page as the peer) and how long the entry page takes, in
// Chromium, from opening that chequebook to showing its next cheque number (target under
// 300 ms), on the first open and on opening it again.
// Usage: node bench/general_cheques_bench.mjs <build folder> [built front-end folder]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium, chromiumLaunchOptions, frontEndDist, origin, startFrontEndSite } from "./front-end-harness.mjs";

const buildDir = process.argv[2];
if (!buildDir) throw new Error("usage: node bench/general_cheques_bench.mjs <build folder> [built front-end folder]");
const deviceId = "bench-host";
const totalCheques = 10_000;
const bookCheques = 2_000;
const statuses = ["Issued", "Received", "Delivered", "Honored", "Dishonored", "Canceled"];

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The host answers on every loopback address with --lan, so the page can reach it as a
// workstation would (127.0.0.2) and never asks to start a host of its own.
async function startHost(port, dataDir) {
  const runner = join(buildDir, "tests", "private_server", "server", "private_host_runner");
  const child = spawn(runner, ["--port", String(port), "--data-dir", dataDir, "--lan"], { stdio: ["pipe", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", () => reject(new Error("The Private host did not start.")));
  });
  return child;
}

function client(base) {
  return async (method, path, body) => {
    const answer = await fetch(base + path, {
      method,
      headers: { "X-Device-Id": deviceId, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${await answer.text()}`);
    return answer.json();
  };
}

function cheque(index, chequebookId, chequeNumber, bank, template) {
  return {
    chequebookId,
    chequeNumber,
    voucherNo: String(10_000 + index),
    bank,
    template,
    payeeId: null,
    payee: `Payee ${index % 300}`,
    payeeName: `Payee ${index % 300}`,
    crossing: "A/C Payee",
    amount: "1,250.50",
    memo: `Rent ${index}`,
    issueDate: `${String((index % 28) + 1).padStart(2, "0")}/05/2026`,
    chequeDate: `${String((index % 28) + 1).padStart(2, "0")}/06/2026`,
    status: statuses[index % statuses.length],
    paymentDetails: [
      { id: `d-${index}-1`, docNo: `INV-${index}`, date: "01/05/2026", refNo: `REF-${index}`, description: "Office supplies", amount: "1,000.50" },
      { id: `d-${index}-2`, docNo: `INV-${index}B`, date: "", refNo: "", description: "Delivery", amount: "250.00" },
    ],
  };
}

async function seed(call) {
  await call("POST", "/api/private/activate", { registration: { deploymentMode: "private", appType: "GENERAL", deviceId, companyName: "Bench Office" } });
  const { bank } = await call("POST", "/api/app/banks", { name: "Harbour Bank" });
  const { template } = await call("POST", "/api/app/cheque-templates", {
    name: "Harbour Classic",
    bankId: bank.id,
    currency: "AED",
    decimalPlaces: 2,
    imageUrl: "http://127.0.0.2/none.png",
    imageWidth: 560,
    imageHeight: 256,
    chequeWidthMm: 175,
    chequeHeightMm: 80,
    fontSize: 12,
    fields: [],
  });
  const { chequebook } = await call("POST", "/api/app/chequebooks", {
    bankId: bank.id,
    templateId: template.id,
    accountNumber: "ACC-1",
    startingChequeNumber: 1,
    endingChequeNumber: 5000,
    chequeLeafCount: 5000,
  });
  let next = 0;
  const worker = async () => {
    for (let index = next++; index < totalCheques; index = next++) {
      const inBook = index < bookCheques;
      await call("POST", "/api/app/general-cheques", cheque(index, inBook ? chequebook.id : `other-${index % 7}`, inBook ? index + 1 : index, bank, template));
    }
  };
  await Promise.all(Array.from({ length: 16 }, worker));
  return chequebook;
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

async function latencies(call, path, runs) {
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    const start = performance.now();
    await call("GET", path);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p99: percentile(times, 99) };
}

// From the press that opens the chequebook to the frame that shows the suggestion.
async function openChequebook(page) {
  await page.goto(`${origin}/`);
  await page.getByRole("button", { name: "Open Harbour Classic" }).waitFor({ timeout: 20_000 });
  // A user reads the cards before pressing one: the press comes once the page has settled.
  await page.waitForLoadState("networkidle");
  return page.evaluate(
    (expected) =>
      new Promise((resolve) => {
        const start = performance.now();
        const watch = () => {
          const trigger = document.getElementById("cheque-number");
          if (trigger?.textContent === expected) resolve(performance.now() - start);
          else requestAnimationFrame(watch);
        };
        document.querySelector('button[aria-label="Open Harbour Classic"]').click();
        requestAnimationFrame(watch);
      }),
    String(bookCheques + 1),
  );
}

// A browser keeps a preflight answer 5 s unless the answer says longer.
const browserPreflightKeep = 5_000;

// Each run opens the chequebook twice in a fresh browser context: first as after a start, with
// no preflight answer kept, then as a user opens it again after writing a cheque, later than
// the browser's own 5 s, so only the answers the host lets it keep longer spare the preflights.
async function suggestionTimes(dist, port, runs) {
  const site = await startFrontEndSite(dist);
  const options = chromiumLaunchOptions();
  const browser = await chromium.launch({ ...options, args: [...options.args, ...site.launchArgs] });
  const first = [];
  const again = [];
  try {
    for (let run = 0; run < runs; run += 1) {
      const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
      await context.grantPermissions(["local-network-access"], { origin });
      await context.addInitScript(
        ({ port, deviceId }) => {
          localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify({ mode: "private", apiBaseUrl: `http://127.0.0.2:${port}/`, lanSharing: false }));
          localStorage.setItem("marrowbeckfern.deviceId", deviceId);
          localStorage.setItem("marrowbeckfern.registration", JSON.stringify({ deploymentMode: "private", appType: "GENERAL", deviceId }));
        },
        { port, deviceId },
      );
      const page = await context.newPage();
      first.push(await openChequebook(page));
      await new Promise((resolve) => setTimeout(resolve, browserPreflightKeep + 1_000));
      again.push(await openChequebook(page));
      await context.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
  const sorted = (times) => times.sort((a, b) => a - b);
  return { first: sorted(first), again: sorted(again) };
}

const dataDir = mkdtempSync(join(tmpdir(), "tolvane-cheques-bench-"));
const port = await freePort();
const host = await startHost(port, dataDir);
try {
  const call = client(`http://127.0.0.1:${port}`);
  const seeded = performance.now();
  const chequebook = await seed(call);
  console.log(`seeded ${totalCheques} cheques (${bookCheques} in one chequebook) in ${((performance.now() - seeded) / 1000).toFixed(1)} s`);

  const runs = 100;
  // The first page after the writes builds the kept table once; the peer is a steady page.
  await call("GET", "/api/app/general-cheques?page=1&pageSize=10");
  const peer = await latencies(call, "/api/app/general-cheques?page=1&pageSize=10", runs);
  const cases = {
    "status Honored": "?status=Honored&page=1&pageSize=10",
    "search inv-77": "?search=inv-77&page=1&pageSize=10",
    "chequebook + issue dates": `?chequebookId=${encodeURIComponent(chequebook.id)}&issueDateFrom=2026-05-01&issueDateTo=2026-05-15&page=2&pageSize=20`,
  };
  console.log(`directory, unfiltered first page (peer): p50 ${peer.p50.toFixed(1)} ms, p99 ${peer.p99.toFixed(1)} ms`);
  for (const [name, query] of Object.entries(cases)) {
    const measured = await latencies(call, `/api/app/general-cheques${query}`, runs);
    console.log(
      `directory, ${name}: p50 ${measured.p50.toFixed(1)} ms, p99 ${measured.p99.toFixed(1)} ms ` +
        `(${(measured.p99 / peer.p99).toFixed(2)}x the peer; target p99 < 50 ms: ${measured.p99 < 50 ? "met" : "NOT met"})`,
    );
  }

  const { first, again } = await suggestionTimes(frontEndDist(process.argv[3]), port, 7);
  const median = (times) => times[Math.floor(times.length / 2)].toFixed(0);
  console.log(
    `entry page, next number of a ${bookCheques}-cheque chequebook, first open: median ${median(first)} ms, worst ${first.at(-1).toFixed(0)} ms ` +
      `(target < 300 ms: ${first.at(-1) < 300 ? "met" : "NOT met"})`,
  );
  console.log(`entry page, the same chequebook opened again 6 s later: median ${median(again)} ms, worst ${again.at(-1).toFixed(0)} ms`);
} finally {
  host.stdin.end();
  await new Promise((resolve) => host.once("exit", resolve));
  rmSync(dataDir, { recursive: true, force: true });
}
