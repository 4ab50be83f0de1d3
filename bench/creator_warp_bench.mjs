// Template creator: time per preview render while a corner is dragged on a 6000 × 4000
// photo, in Chromium. Target: under 16 ms per render. The peer is the same warp drawn
// from the full-size photo instead of the creator's pre-scaled copy.
// Usage: node bench/creator_warp_bench.mjs [steps]
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");
const require = createRequire(join(web, "package.json"));
const { chromium } = require("playwright-core");
const ts = require("typescript");
const { build } = await import(require.resolve("vite"));

const steps = Number(process.argv[2] ?? 60);

function chromiumLaunchOptions() {
  const source = readFileSync(join(web, "chromium.ts"), "utf8");
  const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.CommonJS } });
  const module = { exports: {} };
  new Function("exports", "module", "process", outputText)(module.exports, module, process);
  return module.exports.chromiumLaunchOptions();
}

const out = mkdtempSync(join(tmpdir(), "tolvane-warp-"));
await build({
  root: web,
  configFile: false,
  logLevel: "error",
  build: { outDir: out, lib: { entry: join(root, "bench/creator/warp-harness.ts"), formats: ["iife"], name: "warpHarness", fileName: () => "harness.js" } },
});

const browser = await chromium.launch({ ...chromiumLaunchOptions(), headless: true });
try {
  const page = await browser.newPage();
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: readFileSync(join(out, "harness.js"), "utf8") });
  const result = await page.evaluate((count) => window.runWarpBench(count), steps);
  const ms = (value) => `${value.toFixed(2)} ms`;
  console.log(`corner drag on a 6000 x 4000 photo, ${steps} preview renders`);
  console.log(`  pre-scaled copy, made once per image: ${ms(result.copyMs)}`);
  console.log(`  per render (creator):   median ${ms(result.creator.median)}, p95 ${ms(result.creator.p95)} (target < 16 ms)`);
  console.log(`  per render (full photo): median ${ms(result.fullPhoto.median)}, p95 ${ms(result.fullPhoto.p95)}`);
  console.log(`  creator / full-photo median: ${(result.creator.median / result.fullPhoto.median).toFixed(3)}`);
  console.log(`  target met: ${result.creator.median < 16 ? "yes" : "no"}`);
} finally {
  await browser.close();
}
