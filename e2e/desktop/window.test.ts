// The real desktop window under Xvfb, driven through WebKitWebDriver.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { hostname } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { renderGreyPage } from "./pdf-raster.ts";
import { callBridge, launchApp, makeUserFolders, waitFor, type RunningApp } from "./webdriver.ts";

const pageUrl = "tolvane://localhost/index.html";

describe("the main window", () => {
  const folders = makeUserFolders();
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp(folders.env);
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it("opens on the embedded page at its configured size, with a minimum size", async () => {
    const { session } = app;
    expect(await session.request("GET", "/url")).toBe(pageUrl);
    expect(await session.request("GET", "/title")).toBe("TOLVANE");
    expect(await session.execute("return document.getElementById('root') !== null")).toBe(true);
    // Files come decompressed with their type: the page's own style sheet applies.
    const sheets = await session.execute<number>(
      "return Array.from(document.styleSheets).filter((s) => s.href && s.href.endsWith('.css') && s.cssRules.length > 0).length",
    );
    expect(sheets).toBeGreaterThan(0);

    const rect = await session.request<{ width: number; height: number }>("GET", "/window/rect");
    expect([rect.width, rect.height]).toEqual([1200, 800]);
    const resize = async (width: number, height: number) => {
      const size = await session.request<{ width: number; height: number }>("POST", "/window/rect", { width, height });
      return [size.width, size.height];
    };
    expect(await resize(1100, 760)).toEqual([1100, 760]);
    expect(await resize(600, 400)).toEqual([1024, 720]);
    expect(await resize(2000, 1100)).toEqual([2000, 1100]);  // no maximum
    await resize(1200, 800);
  });

  it("answers own commands with their result or a bare error text", async () => {
    const { session } = app;
    expect(await callBridge(session, "get_device_name", {})).toEqual({ ok: true, value: hostname() });

    const machineId = readFileSync("/etc/machine-id", "utf8").trim();
    const formatted = machineId.replace(/^(.{8})(.{4})(.{4})(.{4})(.{12})$/, "$1-$2-$3-$4-$5");
    expect(await callBridge(session, "get_machine_id")).toEqual({ ok: true, value: `linux-${formatted}` });

    expect(await callBridge(session, "open_external_url", { url: "ftp://example.com/" })).toEqual({
      ok: false,
      error: "Only http and https URLs are supported.",
    });
    const missing = await callBridge(session, "open_external_url", {});
    expect(missing.ok).toBe(false);
    expect(missing.ok === false && missing.error).toMatch(/`url`.*open_external_url/);
  });

  it("rejects unknown commands and plugin commands outside the access list", async () => {
    const { session } = app;
    expect(await callBridge(session, "List_printers", {})).toEqual({ ok: false, error: "Command List_printers not found." });
    expect(await callBridge(session, "plugin:window|set_title", { title: "x" })).toEqual({
      ok: false,
      error: "Command plugin:window|set_title is not allowed by the access list.",
    });
    expect(await callBridge(session, "plugin:log|log", {})).toMatchObject({ ok: false });
    const badPaper = await callBridge(session, "plugin:webview|print", { widthMm: "wide", heightMm: 90 });
    expect(badPaper.ok === false && badPaper.error).toMatch(/`widthMm`.*plugin:webview\|print/);
  });

  it("refuses navigation away from the app and new windows", async () => {
    const { session } = app;
    await session.execute("window.location.href = 'http://127.0.0.1:9/elsewhere'");
    await session.execute(`
      const link = document.createElement("a");
      link.href = "file:///etc/hostname";
      document.body.append(link);
      link.click();
      link.remove();`);
    expect(await session.execute("return window.open('http://127.0.0.1:9/popup')")).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await session.request("GET", "/url")).toBe(pageUrl);
    expect(await session.request<string[]>("GET", "/window/handles")).toHaveLength(1);
    // The bridge still answers on the app's page.
    expect(await callBridge(session, "get_device_name")).toMatchObject({ ok: true });
  });

  it("reports the Private host stopped before anything starts it", async () => {
    expect(await callBridge(app.session, "private_server_status")).toEqual({
      ok: true,
      value: { running: false, lanAccess: false, bindAddress: null, localUrl: null, lanUrl: null, dataDirectory: null, pairingCode: null },
    });
  });
});

describe("local storage", () => {
  it("survives a restart of the program", async () => {
    const folders = makeUserFolders();
    try {
      const first = await launchApp(folders.env);
      await first.session.execute("localStorage.setItem('marrowbeckfern.e2eProbe', 'kept across runs')");
      await first.stop();

      const second = await launchApp(folders.env);
      try {
        expect(await second.session.execute("return localStorage.getItem('marrowbeckfern.e2eProbe')")).toBe(
          "kept across runs",
        );
      } finally {
        await second.stop();
      }
    } finally {
      folders.remove();
    }
  });
});

describe("printing", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "printed.pdf");
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
    await app.session.execute(`
      window.afterprintCount = 0;
      window.addEventListener("afterprint", () => { window.afterprintCount += 1; });
      const style = document.createElement("style");
      style.media = "print";
      // As the front end prints: an active deck under the body holding one page as wide as
      // the paper and 1px shorter than it.
      style.textContent = "@page { size: 200mm 90mm; margin: 0 }" +
        " .print-page { width: 200mm; height: calc(90mm - 1px) }" +
        " .mark { position: absolute; left: 0; top: 0; width: 100mm; height: 40mm; background: #000;" +
        " print-color-adjust: exact; -webkit-print-color-adjust: exact }";
      document.head.append(style);
      const deck = document.createElement("div");
      deck.className = "print-deck";
      deck.dataset.printActive = "true";
      const page = document.createElement("div");
      page.className = "print-page";
      const mark = document.createElement("div");
      mark.className = "mark";
      page.append(mark);
      deck.append(page);
      document.body.append(deck);`);
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  // Pages and the first page's size in millimetres, to the nearest millimetre (the PDF
  // holds whole points).
  function pdfPages(): { pages: number; widthMm: number; heightMm: number } {
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
    const mm = (points: string | undefined) => Math.round((Number(points) * 25.4) / 72);
    return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), widthMm: mm(size?.[1]), heightMm: mm(size?.[2]) };
  }

  // Grey levels of the first page at one pixel per millimetre.
  function pageAtOnePixelPerMm(): (xMm: number, yMm: number) => number {
    return renderGreyPage(pdf, join(folders.env.HOME, "page"), 1, 1).grey;
  }

  async function printed(expectedAfterprints: number): Promise<void> {
    await waitFor(async () => (existsSync(pdf) ? true : undefined), 60_000, "the printed PDF");
    await waitFor(
      async () => ((await app.session.execute<number>("return window.afterprintCount")) >= expectedAfterprints ? true : undefined),
      60_000,
      "afterprint",
    );
  }

  it("routes window.print to the shell, on the page size of the print style, without margins", async () => {
    const returned = await app.session.execute("return window.print() === undefined");
    expect(returned).toBe(true);
    await printed(1);
    expect(pdfPages()).toEqual({ pages: 1, widthMm: 200, heightMm: 90 });
    // The 100 x 40 mm mark sits in the top left corner at its size: no margin, no scaling.
    const grey = pageAtOnePixelPerMm();
    expect([grey(1, 1), grey(97, 37)]).toEqual([0, 0]);
    expect([grey(102, 20), grey(50, 42), grey(150, 60)].every((level) => level > 200)).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await app.session.execute("return window.afterprintCount")).toBe(1);
  });

  it("prints natively with print_current_webview on the same paper", async () => {
    rmSync(pdf, { force: true });
    expect(await callBridge(app.session, "print_current_webview")).toEqual({ ok: true, value: null });
    await printed(2);
    expect(pdfPages()).toEqual({ pages: 1, widthMm: 200, heightMm: 90 });
  });
});

describe("the Private host inside the program", () => {
  it("starts on command and ends with the window, releasing its port", async () => {
    const folders = makeUserFolders();
    try {
      const app = await launchApp(folders.env);
      const started = await callBridge(app.session, "start_private_server", { lanAccess: null });
      expect(started).toEqual({
        ok: true,
        value: expect.objectContaining({
          running: true,
          lanAccess: false,
          bindAddress: app.hostUrl.replace("http://", ""),
          localUrl: app.hostUrl,
          lanUrl: null,
          dataDirectory: join(folders.dataDir, "com.tolvane.desktop", "private"),
        }),
      });
      expect((await fetch(`${app.hostUrl}/health`)).status).toBe(200);
      // The page reaches it too: its origin is admitted and its scheme is not a secure one,
      // so plain http on the LAN is not blocked as mixed content.
      const fromPage = await app.session.executeAsync<string>(
        `const [hostUrl, done] = arguments;
        fetch(hostUrl + "/health").then((r) => r.json()).then((health) => done(health.status), (e) => done(String(e)));`,
        app.hostUrl,
      );
      expect(fromPage).toBe("ok");
      expect(await callBridge(app.session, "start_private_server", { lanAccess: "yes" })).toMatchObject({ ok: false });
      expect(await callBridge(app.session, "private_server_status")).toMatchObject({ ok: true, value: { running: true } });

      await app.stop();
      const refused = await waitFor(
        () => fetch(`${app.hostUrl}/health`).then(() => undefined, (error) => error.cause?.code as string),
        60_000,
        "the port to close",
      );
      expect(refused).toBe("ECONNREFUSED");
    } finally {
      folders.remove();
    }
  });
});
