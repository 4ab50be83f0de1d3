// What the Private deployment suites need around the browser: the built front end served
// under the app's own origin, the remote service's address routed to its double, and a
// desktop shell stand-in whose Private host commands drive the real host process.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:net";
import { extname, join, normalize } from "node:path";
import { createInterface } from "node:readline";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { cloudApiBaseUrl } from "../../web/app/frame/app-info.ts";
import type { RemoteServiceDouble } from "./remote-service-double.ts";

export const appOrigin = "http://tolvane.localhost";

export const hostEventNames = [
  "marrowbeckfern:private-host-unavailable",
  "marrowbeckfern:private-host-available",
  "marrowbeckfern:private-catalog-sync",
  "marrowbeckfern:registration-invalidated",
];

export interface PrivateServerStatus {
  running: boolean;
  lanAccess: boolean;
  bindAddress: string | null;
  localUrl: string | null;
  lanUrl: string | null;
  dataDirectory: string | null;
  pairingCode?: string | null;
}

const stoppedStatus: PrivateServerStatus = {
  running: false,
  lanAccess: false,
  bindAddress: null,
  localUrl: null,
  lanUrl: null,
  dataDirectory: null,
  pairingCode: null,
};

export function buildDir(): string {
  const dir = process.env.TOLVANE_BUILD_DIR;
  if (!dir) throw new Error("TOLVANE_BUILD_DIR names the build folder (e2e/run.sh sets it).");
  return dir;
}

export function runnerPath(): string {
  return join(buildDir(), "tests", "private_server", "server", "private_host_runner");
}

// The built front end: the build folder's own, unless a suite run names another.
export function webDist(): string {
  return process.env.TOLVANE_E2E_WEB_DIST ?? join(buildDir(), "web-dist");
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

// One computer's Private host: the real host process, started and stopped the way the
// desktop shell's native commands do it (same LAN flag: kept; other flag: restarted).
export interface HostProcess {
  port: number;
  dataDir: string;
  start(lanAccess: boolean): Promise<PrivateServerStatus>;
  stop(): Promise<void>;
  status(): PrivateServerStatus;
}

export function hostProcess(port: number, dataDir: string): HostProcess {
  let child: ChildProcessWithoutNullStreams | null = null;
  let current: PrivateServerStatus = stoppedStatus;

  const stop = async () => {
    const running = child;
    if (!running) return;
    child = null;
    current = stoppedStatus;
    if (running.exitCode !== null) return;
    const exited = new Promise((resolve) => running.once("exit", resolve));
    running.stdin.end();
    await exited;
  };

  const start = async (lanAccess: boolean) => {
    if (child && child.exitCode === null && current.lanAccess === lanAccess) return current;
    await stop();
    const args = ["--port", String(port), "--data-dir", dataDir, ...(lanAccess ? ["--lan"] : [])];
    const started = spawn(runnerPath(), args, { stdio: ["pipe", "pipe", "pipe"] });
    child = started;
    let errors = "";
    started.stderr.on("data", (chunk) => (errors += chunk));
    const firstLine = await new Promise<string | null>((resolve) => {
      const lines = createInterface({ input: started.stdout });
      lines.once("line", (line) => resolve(line));
      started.once("exit", () => resolve(null));
    });
    if (firstLine === null) {
      child = null;
      throw new Error(errors.trim() || "The Private host did not start.");
    }
    current = JSON.parse(firstLine) as PrivateServerStatus;
    return current;
  };

  return { port, dataDir, start, stop, status: () => (child && child.exitCode === null ? current : stoppedStatus) };
}

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".ico": "image/x-icon",
  ".json": "application/json",
};

async function serveFrontEnd(context: BrowserContext, dist: string) {
  if (!existsSync(join(dist, "index.html"))) throw new Error(`No built front end in ${dist}.`);
  await context.route(`${appOrigin}/**`, async (route) => {
    const path = normalize(decodeURIComponent(new URL(route.request().url()).pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(dist, path === "/" ? "index.html" : path);
    const found = file.startsWith(dist) && existsSync(file) && extname(file) !== "";
    const served = found ? file : join(dist, "index.html");
    await route.fulfill({
      status: 200,
      body: await readFile(served),
      headers: { "Content-Type": contentTypes[extname(served)] ?? "application/octet-stream" },
    });
  });
}

// The remote service's address never leaves this machine: its requests go to the double.
async function routeRemoteService(context: BrowserContext, remote: RemoteServiceDouble) {
  const remoteOrigin = new URL(cloudApiBaseUrl).origin;
  await context.route(`${remoteOrigin}/**`, async (route) => {
    const url = new URL(route.request().url());
    try {
      const response = await route.fetch({ url: new URL(url.pathname + url.search, remote.url).href });
      await route.fulfill({ response });
    } catch {
      // The double dropped the connection: the page sees a network failure. A page that
      // closed meanwhile has already settled the route.
      await route.abort("connectionreset").catch(() => undefined);
    }
  });
}

export interface NativeIdentity {
  machineId: string;
  deviceName: string;
  host: HostProcess;
}

// The desktop shell's bridge, as the page sees it: a "tolvane" message handler answering
// envelopes. Only the commands this flow uses exist.
async function installShell(context: BrowserContext, identity: NativeIdentity) {
  await context.exposeBinding("__tolvaneNative", async (_source, command: string, args: Record<string, unknown>) => {
    try {
      switch (command) {
        case "get_machine_id":
          return { ok: true, value: identity.machineId };
        case "get_device_name":
          return { ok: true, value: identity.deviceName };
        case "start_private_server":
          return { ok: true, value: await identity.host.start(args.lanAccess === true) };
        case "private_server_status":
          return { ok: true, value: identity.host.status() };
        case "stop_private_server":
          await identity.host.stop();
          return { ok: true, value: identity.host.status() };
        default:
          return { ok: false, error: `Unknown command: ${command}` };
      }
    } catch (failure) {
      return { ok: false, error: failure instanceof Error ? failure.message : String(failure) };
    }
  });
  await context.addInitScript(() => {
    const call = (window as unknown as { __tolvaneNative: (command: string, args: unknown) => Promise<unknown> }).__tolvaneNative;
    (window as unknown as { webkit: unknown }).webkit = {
      messageHandlers: { tolvane: { postMessage: ({ command, args }: { command: string; args: unknown }) => call(command, args) } },
    };
  });
}

export interface Computer {
  context: BrowserContext;
  page: Page;
  // Every host-availability, catalog-sync and sign-out event the page has seen.
  events(): Promise<{ name: string; detail: unknown }[]>;
  storage(key: string): Promise<unknown>;
}

export async function openComputer(
  browser: Browser,
  options: { remote: RemoteServiceDouble; shell?: NativeIdentity },
): Promise<Computer> {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  // Waits end on their condition; the limit only ends one that would hang.
  context.setDefaultTimeout(60_000);
  // Chromium asks before a page reaches loopback or local-network hosts; the desktop
  // shell's web view does not, so the app's origin has that permission here.
  await context.grantPermissions(["local-network-access"], { origin: appOrigin });
  await serveFrontEnd(context, webDist());
  await routeRemoteService(context, options.remote);
  if (options.shell) await installShell(context, options.shell);
  await context.addInitScript((names: string[]) => {
    const seen: { name: string; detail: unknown }[] = [];
    (window as unknown as { __hostEvents: unknown }).__hostEvents = seen;
    for (const name of names) {
      window.addEventListener(name, (event) => seen.push({ name, detail: (event as CustomEvent).detail ?? null }));
    }
  }, hostEventNames);
  const page = await context.newPage();
  await page.goto(`${appOrigin}/`);
  return {
    context,
    page,
    events: () => page.evaluate(() => (window as unknown as { __hostEvents: { name: string; detail: unknown }[] }).__hostEvents),
    storage: (key) =>
      page.evaluate((name) => {
        const text = localStorage.getItem(name);
        return text === null ? null : JSON.parse(text);
      }, key),
  };
}
