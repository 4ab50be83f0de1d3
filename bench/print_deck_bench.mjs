// Cheque-job printing in Chromium: a 500-cheque schedule in the job editor, printed with
// "Print All", landscape and portrait with both flips. Prints, per layout:
//   - time from pressing Print All to a settled print deck (target < 1 s),
//   - the longest gap between drawn frames meanwhile (target < 100 ms),
//   - the editor's re-render after typing one character into a cheque's amount
//     (median of several, target < 50 ms).
// The record requests are answered in the page's own browser context, so only the front
// end is measured. Usage: node bench/print_deck_bench.mjs [built front-end folder]
import { chromium, chromiumLaunchOptions, frontEndDist, origin, serveFrontEnd } from "./front-end-harness.mjs";

const chequeCount = 500;
const amountEdits = 7;
const dist = frontEndDist(process.argv[2]);

const profile = { deploymentMode: "cloud", appType: "REAL_ESTATE", deviceId: "bench", companyName: "Bench Office" };
const bank = { id: "bench-bank", name: "Bench Bank", source: "user", templateCount: 1 };
const box = (key, x, y, width, visible = true) => ({ key, label: key, x, y, width, height: 0.1, visible });
const chequeImage = `data:image/svg+xml,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="560" height="238"><rect width="560" height="238" fill="#eef4ff"/></svg>',
)}`;
const template = {
  id: "bench-template",
  name: "Bench Template",
  bankId: bank.id,
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: chequeImage,
  imageWidth: 560,
  imageHeight: 238,
  chequeWidthMm: 148.17,
  chequeHeightMm: 62.97,
  pageWidthMm: 210,
  pageHeightMm: 297,
  offsetLeftMm: 30.92,
  offsetTopMm: 117.02,
  fontSize: 14,
  fields: [
    box("payee", 0.12, 0.3, 0.6),
    box("payee_line_2", 0.05, 0.4, 0.6, false),
    box("amount_words_line_1", 0.12, 0.42, 0.62),
    box("amount_words_line_2", 0.05, 0.52, 0.68),
    box("amount_numbers", 0.74, 0.42, 0.22),
    box("date", 0.72, 0.08, 0.24),
    box("crossing", 0.04, 0.06, 0.28),
    box("memo", 0.05, 0.7, 0.4),
  ],
};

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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
  await page.evaluate(() => {
    window.__edits = [];
    document.addEventListener(
      "input",
      () => {
        const started = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__edits.push(performance.now() - started), 0));
      },
      true,
    );
  });
  const amount = page.getByLabel("Amount of cheque 2", { exact: true });
  await amount.click();
  for (let i = 0; i < amountEdits; i += 1) {
    await page.keyboard.type(String(i));
    await page.waitForFunction((count) => window.__edits.length >= count, i + 1);
  }
  const editMs = median(await page.evaluate(() => window.__edits));

  await page.evaluate(() => {
    // The dialog "closes" only once the deck has settled, so a deck slower than the print
    // sequence's 5 s limit is still timed to the end.
    window.__printed = null;
    window.print = () => {
      window.__printed = performance.now();
      const close = () => (window.__settled !== null ? window.dispatchEvent(new Event("afterprint")) : setTimeout(close, 20));
      close();
    };
    window.__settled = null;
    new MutationObserver(() => {
      const deck = document.querySelector('[data-print-deck-root="true"]');
      if (window.__settled === null && deck?.getAttribute("data-print-deck-settled") === "true") window.__settled = performance.now();
    }).observe(document.body, { subtree: true, attributes: true, childList: true });
    window.__frames = [];
    const frame = (time) => {
      window.__frames.push(time);
      if (window.__settled === null) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.__pressed = null;
    document.addEventListener(
      "click",
      (event) => {
        if (event.target.closest("button")?.textContent === "Print All") window.__pressed = performance.now();
      },
      true,
    );
  });
  await page.getByRole("button", { name: "Print All" }).click();
  await page.waitForFunction(() => window.__printed !== null && window.__settled !== null, null, { timeout: 120_000 });
  const run = await page.evaluate(() => {
    const frames = window.__frames;
    let longestGap = 0;
    for (let i = 1; i < frames.length; i += 1) longestGap = Math.max(longestGap, frames[i] - frames[i - 1]);
    return { settleMs: window.__settled - window.__pressed, longestGap, frames: frames.length };
  });
  await context.close();
  console.log(
    `${label.padEnd(34)} settled ${run.settleMs.toFixed(0).padStart(6)} ms (target < 1000)` +
      `   longest frame gap ${run.longestGap.toFixed(0).padStart(5)} ms (target < 100, ${run.frames} frames)` +
      `   amount edit ${editMs.toFixed(1).padStart(5)} ms (target < 50)` +
      `   table of ${chequeCount} drawn in ${tableMs} ms`,
  );
}

const browser = await chromium.launch({ ...chromiumLaunchOptions(), headless: true });
try {
  console.log(`Print All of ${chequeCount} cheques in Chromium:`);
  await measure(browser, "template placement (no preferences)", null);
  await measure(browser, "landscape, both flips", { orientation: "landscape", alignment: "top-left", flipHorizontal: true, flipVertical: true });
  await measure(browser, "portrait, both flips", { orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: true });
} finally {
  await browser.close();
}
