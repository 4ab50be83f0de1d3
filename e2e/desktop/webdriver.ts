// A small W3C WebDriver client for WebKitWebDriver, and a launcher for the test build of
// the desktop program (the product with automation of its window).
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function automationBinary(): string {
  const buildDir = process.env.TOLVANE_BUILD_DIR;
  if (!buildDir) throw new Error("TOLVANE_BUILD_DIR must name the native build folder.");
  return join(buildDir, "src", "tolvane_automation");
}

export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => resolve(typeof address === "object" && address ? address.port : 0));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export class WebDriverError extends Error {}

export type Session = {
  id: string;
  request<T = unknown>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T>;
  // Runs a script in the page; `arguments` are the given values.
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  // Runs a script whose last argument is the callback that ends it.
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
};

// A user's folders for one program run: home, data and cache under a fresh temp folder.
export function makeUserFolders(): { env: Record<string, string>; dataDir: string; remove(): void } {
  const home = mkdtempSync(join(tmpdir(), "tolvane-e2e-"));
  return {
    env: {
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      // No GPU shader cache written behind the program's back while the folder is removed.
      MESA_SHADER_CACHE_DISABLE: "true",
    },
    dataDir: join(home, "data"),
    // The web view's helper processes may still be writing caches as the program ends.
    remove: () => rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 }),
  };
}

// `hostUrl` is the program's own Private host, "http://127.0.0.1:<port>" without a slash;
// `startedAt` is when the driver was asked to start the program (ms since the epoch).
export type RunningApp = { session: Session; hostUrl: string; startedAt: number; stop(): Promise<void> };

export const privateHostPortVariable = "TOLVANE_TEST_PRIVATE_HOST_PORT";

// Starts WebKitWebDriver, which starts the program with `env` added to this process's
// environment, and opens a session on the program's main window. The program's Private
// host gets a free port of its own unless `env` names one, so a run never needs the
// product's port free on the machine.
// `binary` defaults to the test build in the build folder.
export async function launchApp(env: Record<string, string>, binary = automationBinary()): Promise<RunningApp> {
  const hostPort = env[privateHostPortVariable] ?? String(await freePort());
  const hostUrl = `http://127.0.0.1:${hostPort}`;
  const port = await freePort();
  const driver: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, ...env, [privateHostPortVariable]: hostPort },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const base = `http://127.0.0.1:${port}`;

  async function request<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const payload = (await response.json()) as { value: unknown };
    if (!response.ok) {
      const value = payload.value as { error?: string; message?: string };
      throw new WebDriverError(`${method} ${path}: ${value?.error} ${value?.message}`);
    }
    return payload.value as T;
  }

  try {
    const deadline = Date.now() + 60_000;
    for (;;) {
      try {
        const status = await request<{ ready: boolean }>("GET", "/status");
        if (status.ready) break;
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      await sleep(100);
    }
    const startedAt = Date.now();
    const created = await request<{ sessionId: string }>("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } } },
    });
    const id = created.sessionId;
    const session: Session = {
      id,
      request: (method, path, body) => request(method, `/session/${id}${path}`, body),
      execute: (script, ...args) => request("POST", `/session/${id}/execute/sync`, { script, args }),
      executeAsync: (script, ...args) => request("POST", `/session/${id}/execute/async`, { script, args }),
    };
    return {
      session,
      hostUrl,
      startedAt,
      async stop() {
        // Closing the only window ends the program by itself; then the session and the driver.
        await session.request("DELETE", "/window").catch(() => undefined);
        await request("DELETE", `/session/${id}`).catch(() => undefined);
        await stopDriver(driver);
      },
    };
  } catch (error) {
    await stopDriver(driver);
    throw error;
  }
}

async function stopDriver(driver: ChildProcess): Promise<void> {
  if (driver.exitCode !== null || driver.signalCode !== null) return;
  const exited = new Promise((resolve) => driver.once("exit", resolve));
  driver.kill();
  await exited;
}

export type Envelope = { ok: true; value: unknown } | { ok: false; error: string };

// What the page's bridge answers for one command, exactly as the front end receives it.
export async function callBridge(session: Session, command: string, args?: unknown): Promise<Envelope> {
  return session.executeAsync<Envelope>(
    `const [command, args, done] = arguments;
     const message = args == null ? { command } : { command, args };
     window.webkit.messageHandlers.tolvane.postMessage(message).then(done, (error) => done({ thrown: String(error) }));`,
    command,
    args,
  );
}

// Waits until `check` answers a value other than undefined, or fails after `ms`.
export async function waitFor<T>(check: () => Promise<T | undefined>, ms: number, what: string): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}.`);
    await sleep(100);
  }
}

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

// Elements of the page, found (for up to 60 s), clicked and typed into as a user would.
export async function find(session: Session, using: "css selector" | "xpath", value: string): Promise<string> {
  return waitFor(
    async () => {
      try {
        const found = await session.request<Record<string, string>>("POST", "/element", { using, value });
        return found[elementKey];
      } catch {
        return undefined;
      }
    },
    60_000,
    value,
  );
}

export async function click(session: Session, using: "css selector" | "xpath", value: string) {
  await session.request("POST", `/element/${await find(session, using, value)}/click`, {});
}

export async function typeInto(session: Session, selector: string, text: string) {
  await session.request("POST", `/element/${await find(session, "css selector", selector)}/value`, { text });
}

// Puts text into the field with this id the way typing does (the field's own value setter,
// then an input event), and leaves the field.
export async function setFieldValue(session: Session, id: string, text: string) {
  await session.execute(
    `const [id, text] = arguments;
     const input = document.getElementById(id);
     input.focus();
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
     input.dispatchEvent(new Event("input", { bubbles: true }));
     input.blur();`,
    id,
    text,
  );
}
