// Cheque-job printing in the real window: the test build of the program (WebKitGTK) driven
// through WebKitWebDriver, with the schedule, template and layouts of print_deck_bench.mjs
// served by the program's own Private host. Prints the same figures per layout, and whether
// the window's workers can paint (else the pages are painted on the page itself); then a
// deck of 1,000 cheques (target: settled within half the print sequence's 5 s limit), and
// "Print All" of 100 cheques through the shell to a written PDF (target < 3 s).
// The first print after the program starts is printed on its own line, twice: on the first
// start ever, which also compiles the window's graphics shaders (under Xvfb that is Mesa's
// software renderer, seconds of work), and after a restart that finds the shader cache the
// first start left, as an installed program does.
// It needs a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" node bench/print_deck_window_bench.mjs [build folder]
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { amountEdits, bank, chequeCount, figuresLine, layouts, median, printFigures, template, timeEdits, timePrint } from "./print-deck-fixture.mjs";
import { root, typeScriptModule } from "./front-end-harness.mjs";

process.env.TOLVANE_BUILD_DIR = resolve(process.argv[2] ?? join(root, "build"));
const { callBridge, click, find, launchApp, makeUserFolders, setFieldValue, typeInto, waitFor } = await typeScriptModule(join(root, "e2e/desktop/webdriver.ts"));

const pageUrl = "tolvane://localhost/index.html";
let hostUrl; // the program's own Private host, known once it runs
const inPage = (fn) => `return (${fn.toString()})()`;
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const button = (name) => `//button[normalize-space()="${name}" or @aria-label="${name}"]`;

async function setUpHost(session) {
  const started = await callBridge(session, "start_private_server", { lanAccess: false });
  if (!started.ok) throw new Error(`The Private host did not start: ${started.error}`);
  const machine = await callBridge(session, "get_machine_id");
  const registration = {
    deploymentMode: "private",
    appType: "REAL_ESTATE",
    deviceId: machine.ok ? String(machine.value) : "",
    deviceName: "Bench PC",
    companyName: "Bench Office",
    safetyPasswordRequired: false,
  };
  const response = await fetch(`${hostUrl}/api/private/activate`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      registration,
      banks: [{ ...bank, source: "catalog", isUserBank: false }],
      templates: [{ ...template, bankLabel: bank.name, source: "catalog", sortOrder: 1 }],
    }),
  });
  if (response.status !== 200) throw new Error(`Setting up the Private host answered ${response.status}.`);
  return registration;
}

async function openEditor(session, registration, printPreferences) {
  await session.execute(
    `localStorage.setItem("marrowbeckfern.registration", arguments[0]);
     localStorage.setItem("marrowbeckfern.runtimeConfig", arguments[1]);
     if (arguments[2]) localStorage.setItem("marrowbeckfern.printPreferences", arguments[2]);
     else localStorage.removeItem("marrowbeckfern.printPreferences");`,
    JSON.stringify(registration),
    JSON.stringify({ mode: "private", apiBaseUrl: `${hostUrl}/`, lanSharing: false }),
    printPreferences ? JSON.stringify(printPreferences) : null,
  );
  await session.request("POST", "/url", { url: pageUrl });
  // A click that lands as a card re-renders can be lost under load: the bank or the template
  // is chosen again until the editor opens.
  const present = (xpath) =>
    session.request("POST", "/elements", { using: "xpath", value: xpath }).then((found) => found[0]?.[elementKey], () => undefined);
  await waitFor(
    async () => {
      if (await present(`//*[@id="job-amount"]`)) return true;
      const card = (await present(button(template.name))) ?? (await present(button(bank.name)));
      if (card) await session.request("POST", `/element/${card}/click`, {}).catch(() => undefined);
      return undefined;
    },
    60_000,
    "the cheque-job editor",
  );
}

/** Fills in a schedule of `count` cheques; answers how long its table took to appear. */
async function schedule(session, count) {
  await setFieldValue(session, "job-amount", "1000");
  const scheduled = Date.now();
  await setFieldValue(session, "job-count", String(count));
  await find(session, "css selector", `table[aria-rowcount="${count + 1}"]`);
  return Date.now() - scheduled;
}

async function measure(session, registration, label, printPreferences, count = chequeCount, settleTargetMs = 1000) {
  await openEditor(session, registration, printPreferences);
  const tableMs = await schedule(session, count);

  await session.execute(inPage(timeEdits));
  for (let i = 0; i < amountEdits; i += 1) {
    await typeInto(session, 'input[aria-label="Amount of cheque 2"]', String(i));
    await waitFor(async () => ((await session.execute("return window.__edits.length")) > i ? true : undefined), 10_000, "an amount edit");
  }
  const editMs = median(await session.execute("return window.__edits"));

  await session.execute(inPage(timePrint));
  await click(session, "xpath", button("Print All"));
  await waitFor(
    async () => ((await session.execute("return window.__printed !== null && window.__settled !== null")) ? true : undefined),
    120_000,
    "the settled print deck",
  );
  console.log(figuresLine(label, await session.execute(inPage(printFigures)), editMs, tableMs, count, settleTargetMs));
}

// "Print All" through the shell, which writes the PDF: timed from the press to the editor
// starting a new job, which it does once printing has ended.
async function printToPdf(session, registration, pdf, count) {
  await openEditor(session, registration, null);
  await schedule(session, count);
  rmSync(pdf, { force: true });
  const pressed = Date.now();
  await click(session, "xpath", button("Print All"));
  await waitFor(
    async () => ((await session.execute(`return document.getElementById("job-amount").value`)) === "" ? true : undefined),
    120_000,
    "the end of printing",
  );
  const ms = Date.now() - pressed;
  const pages = existsSync(pdf) ? Number(/^Pages:\s+(\d+)/m.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]) : 0;
  console.log(`Print All of ${count} cheques to a written PDF`.padEnd(45) + ` ${String(ms).padStart(6)} ms (target < 3000), ${pages} pages written`);
}

// Whether a worker here has a canvas and fonts, which the print pages' painters need.
const workersPaint = `const done = arguments[0];
  try {
    const code = "postMessage(typeof OffscreenCanvas !== 'undefined' && !!self.fonts && typeof FontFace !== 'undefined')";
    const worker = new Worker(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
    worker.onmessage = (event) => done(event.data ? "yes" : "no");
    worker.onerror = () => done("could not tell");
  } catch {
    done("could not tell");
  }`;

// Each launch with user folders of its own and the graphics shader cache they share.
const shaders = mkdtempSync(join(tmpdir(), "tolvane-bench-shaders-"));
async function launch(env = {}) {
  const folders = makeUserFolders();
  const app = await launchApp({ ...folders.env, MESA_SHADER_CACHE_DISABLE: "false", MESA_SHADER_CACHE_DIR: shaders, ...env });
  hostUrl = app.hostUrl;
  return {
    app,
    registration: await setUpHost(app.session),
    async stop() {
      await app.stop();
      folders.remove();
    },
  };
}

try {
  const first = await launch();
  try {
    const { session } = first.app;
    const browser = await session.execute("return navigator.userAgent + ', ' + navigator.hardwareConcurrency + ' threads'");
    console.log(`Print All of ${chequeCount} cheques in the real window (${browser}; workers can paint: ${await session.executeAsync(workersPaint)}; load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}):`);
    await measure(session, first.registration, "first print after the first start", layouts[0][1]);
    for (const [label, printPreferences] of layouts) await measure(session, first.registration, label, printPreferences);
    await measure(session, first.registration, "1,000 cheques", null, 1_000, 2_500);
  } finally {
    await first.stop();
  }
  const pdf = join(shaders, "cheques.pdf");
  const restarted = await launch({ TOLVANE_TEST_PRINT_PDF: pdf });
  try {
    await measure(restarted.app.session, restarted.registration, "first print after a restart", layouts[0][1]);
    await printToPdf(restarted.app.session, restarted.registration, pdf, 100);
  } finally {
    await restarted.stop();
  }
} finally {
  rmSync(shaders, { recursive: true, force: true });
}
