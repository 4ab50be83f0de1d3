// Front-end budget: the brotli size of what the page loads at start and its
// first paint in Chromium. Targets: under 300 KB and under 500 ms.
// Usage: node bench/frontend_budget.mjs [built front-end folder]
// Without a folder it builds the front end into a temporary folder first.
import { readFileSync } from "node:fs";
import { brotliCompressSync, constants } from "node:zlib";
import { chromium, chromiumLaunchOptions, frontEndDist, origin, serveFrontEnd } from "./front-end-harness.mjs";

const runs = 7;

const brotliSize = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

const dist = frontEndDist(process.argv[2]);

// A stored workspace, so the start draws the loading screen while the
// connection check waits for a service that never answers.
const storedWorkspace = {
  "marrowbeckfern.registration": JSON.stringify({ deploymentMode: "cloud", appType: "REAL_ESTATE", deviceId: "bench" }),
  "marrowbeckfern.runtimeConfig": JSON.stringify({ mode: "cloud", apiBaseUrl: `${origin}/`, lanSharing: false }),
};

async function loadOnce(browser) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  await context.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storedWorkspace);
  const served = new Set();
  // API requests are left unanswered: the check keeps loading.
  await serveFrontEnd(context, dist, { served });
  const page = await context.newPage();
  await page.goto(`${origin}/`, { waitUntil: "load" });
  const paint = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const read = () => {
          const entries = Object.fromEntries(performance.getEntriesByType("paint").map((entry) => [entry.name, entry.startTime]));
          if (entries["first-contentful-paint"] !== undefined) resolve(entries);
          else setTimeout(read, 20);
        };
        read();
      }),
  );
  await page.waitForTimeout(300);
  await context.close();
  return { paint, served: [...served] };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await chromium.launch({ ...chromiumLaunchOptions(), headless: true });
try {
  const results = [];
  for (let i = 0; i < runs; i += 1) results.push(await loadOnce(browser));
  const files = results.at(-1).served.sort();
  let total = 0;
  console.log("Initial load (files the start requests), brotli quality 11:");
  for (const file of files) {
    const bytes = readFileSync(file);
    const size = brotliSize(bytes);
    total += size;
    console.log(`  ${file.slice(dist.length).padEnd(64)} ${String(bytes.length).padStart(8)} B  ->  ${String(size).padStart(7)} B`);
  }
  const firstPaint = median(results.map((run) => run.paint["first-paint"]));
  const firstContentfulPaint = median(results.map((run) => run.paint["first-contentful-paint"]));
  console.log(`initial load brotli: ${(total / 1024).toFixed(1)} KB (target < 300 KB)`);
  console.log(`first paint (median of ${runs}): ${firstPaint.toFixed(0)} ms (target < 500 ms)`);
  console.log(`first contentful paint (median of ${runs}): ${firstContentfulPaint.toFixed(0)} ms`);
} finally {
  await browser.close();
}
