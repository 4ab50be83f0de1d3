// First start in the real window: from launching the test build of the program (WebKitGTK)
// to its first content, against a bare WebKit window (bench/bare_window) showing the same
// first screen as a static page: the program's own markup, style sheet and fonts, no script.
// Both are launched the same way (WebKitWebDriver), alternately, in one run.
// Prints the medians and their ratio (target: the program at most 1.3 times the bare window).
// It needs a display and binds no port of the program, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" node bench/first_start_window_bench.mjs [build folder] [rounds]
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { root, typeScriptModule } from "./front-end-harness.mjs";

const buildDir = resolve(process.argv[2] ?? join(root, "build"));
const rounds = Number(process.argv[3] ?? 7);
process.env.TOLVANE_BUILD_DIR = buildDir;
const { launchApp, makeUserFolders, waitFor } = await typeScriptModule(join(root, "e2e/desktop/webdriver.ts"));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// In the page: when its first content was painted, on the wall clock and from its navigation,
// and from its navigation the steps before: the document parsed, its deferred scripts run
// (the front end's module, which renders the first screen, runs before the latter).
const firstContent = `const paint = performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint");
  const navigation = performance.getEntriesByType("navigation")[0];
  return paint ? { at: performance.timeOrigin + paint.startTime, sinceNavigation: paint.startTime,
    parsed: navigation.domInteractive, scriptsRun: navigation.domContentLoadedEventStart } : null;`;

async function launchToFirstContent(env, binary) {
  const folders = makeUserFolders();
  const launched = Date.now();
  const app = await launchApp({ ...folders.env, NO_AT_BRIDGE: "1", ...env }, binary);
  try {
    const paint = await waitFor(async () => (await app.session.execute(firstContent)) ?? undefined, 30_000, "the first content");
    const html = await app.session.execute("return document.documentElement.outerHTML");
    return { ...paint, fromLaunch: paint.at - launched, fromStart: paint.at - app.startedAt, html };
  } finally {
    await app.stop();
    folders.remove();
  }
}

// The first screen as a static page beside a copy of the built front end's files.
function staticPage(html) {
  const folder = mkdtempSync(join(tmpdir(), "tolvane-bare-"));
  cpSync(join(buildDir, "web-dist"), folder, { recursive: true });
  const markup = html
    .replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, "")
    .replace(/<link rel="modulepreload"[^>]*>/g, "")
    .replaceAll('"/assets/', '"assets/');
  writeFileSync(join(folder, "first-screen.html"), `<!doctype html>\n${markup}`);
  return {
    url: `file://${join(folder, "first-screen.html")}`,
    characters: markup.length,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

const bareBinary = join(buildDir, "bench", "bare_window");
const first = await launchToFirstContent({});
const page = staticPage(first.html);
const program = [];
const bare = [];
try {
  for (let round = 0; round < rounds; round += 1) {
    program.push(await launchToFirstContent({}));
    bare.push(await launchToFirstContent({ BARE_WINDOW_URL: page.url }, bareBinary));
  }
} finally {
  page.remove();
}
const line = (label, runs, key) => `${label.padEnd(44)} ${median(runs.map((run) => run[key])).toFixed(0).padStart(6)} ms`;
const ratio = (key) => median(program.map((run) => run[key])) / median(bare.map((run) => run[key]));
console.log(`First content, medians of ${rounds} alternating launches (load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}):`);
console.log(line("program, from launch", program, "fromLaunch"));
console.log(line("bare window with the same screen, from launch", bare, "fromLaunch"));
console.log(`  ratio ${ratio("fromLaunch").toFixed(2)} (target <= 1.3)`);
// The same without the driver's own start, which both launches share.
console.log(line("program, from its start by the driver", program, "fromStart"));
console.log(line("bare window, from its start by the driver", bare, "fromStart"));
console.log(`  ratio ${ratio("fromStart").toFixed(2)}`);
console.log(line("program, from its navigation", program, "sinceNavigation"));
console.log(line("bare window, from its navigation", bare, "sinceNavigation"));
console.log(`  ratio ${ratio("sinceNavigation").toFixed(2)}`);
const steps = (runs) => ["parsed", "scriptsRun", "sinceNavigation"].map((key) => median(runs.map((run) => run[key])).toFixed(0)).join(" / ");
console.log(`steps from navigation, document parsed / scripts run / first content: program ${steps(program)} ms, bare ${steps(bare)} ms`);
console.log(`first content from launch, every run: program ${program.map((run) => run.fromLaunch.toFixed(0)).join(" ")}; bare ${bare.map((run) => run.fromLaunch.toFixed(0)).join(" ")}`);
console.log(`static page: ${page.characters} characters of markup`);
