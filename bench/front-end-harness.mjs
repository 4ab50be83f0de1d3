// What the browser benchmarks share: Chromium as the tests launch it, and the built front
// end served under the app's own origin.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..");
export const web = join(root, "web");
export const origin = "http://tolvane.localhost";
const require = createRequire(join(web, "package.json"));
export const { chromium } = require("playwright-core");
const ts = require("typescript");

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".svg": "image/svg+xml",
};

export function chromiumLaunchOptions() {
  const source = readFileSync(join(web, "chromium.ts"), "utf8");
  const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.CommonJS } });
  const module = { exports: {} };
  new Function("exports", "module", "process", outputText)(module.exports, module, process);
  return module.exports.chromiumLaunchOptions();
}

/** The built front end named on the command line, else a fresh build in a temporary folder. */
export function frontEndDist(named) {
  let dist = named;
  if (!dist) {
    dist = mkdtempSync(join(tmpdir(), "tolvane-bench-"));
    execFileSync("npx", ["vite", "build", "--logLevel", "error"], {
      cwd: web,
      env: { ...process.env, TOLVANE_WEB_OUT_DIR: dist },
      stdio: "inherit",
    });
  }
  if (!existsSync(join(dist, "index.html"))) throw new Error(`No index.html in ${dist}`);
  return dist;
}

// The built file a path of the origin names, or null outside the build.
function builtFile(dist, path) {
  const file = normalize(join(dist, path === "/" ? "index.html" : path));
  return file.startsWith(dist) && existsSync(file) ? file : null;
}

const contentType = (file) => types[extname(file)] ?? "application/octet-stream";

/** Serves the built files under the origin; `/api/` requests go to `api` (unanswered without one). */
export async function serveFrontEnd(context, dist, { api, served } = {}) {
  await context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.startsWith("/api/")) return api ? api(route) : undefined;
    const file = builtFile(dist, path);
    if (!file) return route.fulfill({ status: 404, body: "" });
    served?.add(file);
    await route.fulfill({ status: 200, body: readFileSync(file), contentType: contentType(file) });
  });
}

/**
 * Serves the built files under the origin from a loopback server, for Chromium started with
 * `launchArgs`. Unlike `serveFrontEnd` nothing is routed: any route makes Playwright hold every
 * request of the browser, a real host's answers included, for a round trip through this process.
 */
export async function startFrontEndSite(dist) {
  const server = createServer((request, response) => {
    const file = builtFile(dist, new URL(request.url, origin).pathname);
    response.writeHead(file ? 200 : 404, file ? { "Content-Type": contentType(file) } : {});
    response.end(file ? readFileSync(file) : "");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    launchArgs: [`--host-resolver-rules=MAP ${new URL(origin).hostname} 127.0.0.1:${port}`],
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** A TypeScript module of the repository (one importing only Node's own modules), loaded as it is. */
export async function typeScriptModule(path) {
  const { outputText } = ts.transpileModule(readFileSync(path, "utf8"), {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  const folder = mkdtempSync(join(tmpdir(), "tolvane-bench-"));
  const file = join(folder, "module.mjs");
  writeFileSync(file, outputText);
  try {
    return await import(file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
