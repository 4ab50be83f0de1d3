// Cheque-job printing in Chromium: a 500-cheque schedule in the job editor, printed with
// "Print All", landscape and portrait with both flips. Prints, per layout:
//   - time from pressing Print All to a settled print deck (target < 1 s),
//   - the longest gap between drawn frames until the print dialog is asked for
//     (target < 100 ms), and when that was,
//   - the editor's re-render after typing one character into a cheque's amount
//     (median of several, target < 50 ms).
// The record requests are answered in the page's own browser context, so only the front
// end is measured. Usage: node bench/print_deck_bench.mjs [built front-end folder]
import { amountEdits, bank, chequeCount, figuresLine, layouts, median, printFigures, template, timeEdits, timePrint } from "./print-deck-fixture.mjs";
import { chromium, chromiumLaunchOptions, frontEndDist, origin, serveFrontEnd } from "./front-end-harness.mjs";

const dist = frontEndDist(process.argv[2]);

const profile = { deploymentMode: "cloud", appType: "REAL_ESTATE", deviceId: "bench", companyName: "Bench Office" };

function answer(route) {
  const request = route.request();
  const url = new URL(request.url());
  const json = (body) => route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(body) });
  switch (`${request.method()} ${url.pathname}`) {
    case "GET /api/app/validate":
      return json({ registration: profile, valid: true });
    case "GET /api/app/payees":
      return json({ payees: [] });
    case "GET /api/app/banks":
      return json({ banks: [bank] });
    case "GET /api/app/cheque-templates":
      return json({ templates: [template] });
    case "GET /api/app/template-overrides":
      return json({ override: null });
    case "POST /api/app/cheque-jobs":
      return json({ job: { ...request.postDataJSON(), id: "bench-job" } });
    default:
      return route.fulfill({ status: 404, contentType: "application/json", body: JSON.stringify({ error: "Not here." }) });
  }
}

async function measure(browser, label, printPreferences) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript(
    ({ entries }) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    },
    {
      entries: {
        "marrowbeckfern.registration": JSON.stringify(profile),
        "marrowbeckfern.runtimeConfig": JSON.stringify({ mode: "cloud", apiBaseUrl: `${origin}/`, lanSharing: false }),
        ...(printPreferences ? { "marrowbeckfern.printPreferences": JSON.stringify(printPreferences) } : {}),
      },
    },
  );
  await serveFrontEnd(context, dist, { api: answer });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await page.getByRole("button", { name: bank.name, exact: true }).click();
  await page.getByRole("button", { name: template.name, exact: true }).click();
  await page.getByLabel("Amount", { exact: true }).fill("1000");
  const scheduled = Date.now();
  await page.getByLabel("No of cheques").fill(String(chequeCount));
  await page.getByLabel("No of cheques").blur();
  await page.locator(`table[aria-rowcount="${chequeCount + 1}"]`).waitFor();
  const tableMs = Date.now() - scheduled;

  // One typed character in cheque 2's amount: from the input event to the next frame.
  await page.evaluate(timeEdits);
  const amount = page.getByLabel("Amount of cheque 2", { exact: true });
  await amount.click();
  for (let i = 0; i < amountEdits; i += 1) {
    await page.keyboard.type(String(i));
    await page.waitForFunction((count) => window.__edits.length >= count, i + 1);
  }
  const editMs = median(await page.evaluate(() => window.__edits));

  await page.evaluate(timePrint);
  await page.getByRole("button", { name: "Print All" }).click();
  await page.waitForFunction(() => window.__printed !== null && window.__settled !== null, null, { timeout: 120_000 });
  const run = await page.evaluate(printFigures);
  await context.close();
  console.log(figuresLine(label, run, editMs, tableMs));
}

const browser = await chromium.launch({ ...chromiumLaunchOptions(), headless: true });
try {
  console.log(`Print All of ${chequeCount} cheques in Chromium:`);
  for (const [label, printPreferences] of layouts) await measure(browser, label, printPreferences);
} finally {
  await browser.close();
}
