// Cheque-job printing in the real window: the test build of the program (WebKitGTK) driven
// through WebKitWebDriver, with the schedule, template and layouts of print_deck_bench.mjs
// served by the program's own Private host. Prints the same figures per layout, and whether
// the window's workers can paint (else the pages are painted on the page itself).
// The first print after the program starts is printed on its own line: it also compiles the
// window's graphics shaders, which under Xvfb means Mesa's software renderer with its shader
// cache off (as in every test folder here); an installed program keeps them in its cache.
// It binds the Private host's port and needs a display, so run it in a network namespace of
// its own under a virtual display, e.g.
//   isolated.sh xvfb-run -a -s "-screen 0 1600x1200x24" node bench/print_deck_window_bench.mjs [build folder]
import { join, resolve } from "node:path";
import { amountEdits, bank, chequeCount, figuresLine, layouts, median, printFigures, template, timeEdits, timePrint } from "./print-deck-fixture.mjs";
import { root, typeScriptModule } from "./front-end-harness.mjs";

process.env.TOLVANE_BUILD_DIR = resolve(process.argv[2] ?? join(root, "build"));
const { callBridge, click, find, launchApp, makeUserFolders, setFieldValue, typeInto, waitFor } = await typeScriptModule(join(root, "e2e/desktop/webdriver.ts"));

const pageUrl = "tolvane://localhost/index.html";
let hostUrl; // the program's own Private host, known once it runs
const inPage = (fn) => `return (${fn.toString()})()`;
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

async function measure(session, registration, label, printPreferences) {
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
  await click(session, "xpath", button(bank.name));
  await click(session, "xpath", button(template.name));
  await find(session, "css selector", "#job-amount");
  await setFieldValue(session, "job-amount", "1000");
  const scheduled = Date.now();
  await setFieldValue(session, "job-count", String(chequeCount));
  await find(session, "css selector", `table[aria-rowcount="${chequeCount + 1}"]`);
  const tableMs = Date.now() - scheduled;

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
  console.log(figuresLine(label, await session.execute(inPage(printFigures)), editMs, tableMs));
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

const folders = makeUserFolders();
const app = await launchApp(folders.env);
hostUrl = app.hostUrl;
try {
  const registration = await setUpHost(app.session);
  const browser = await app.session.execute("return navigator.userAgent + ', ' + navigator.hardwareConcurrency + ' threads'");
  console.log(`Print All of ${chequeCount} cheques in the real window (${browser}; workers can paint: ${await app.session.executeAsync(workersPaint)}):`);
  await measure(app.session, registration, "first print after start", layouts[0][1]);
  for (const [label, printPreferences] of layouts) await measure(app.session, registration, label, printPreferences);
} finally {
  await app.stop();
  folders.remove();
}
