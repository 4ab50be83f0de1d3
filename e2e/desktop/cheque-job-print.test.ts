// The main road in the real window: a cheque job filled in on the Private host inside the
// program and printed with "Print All" to a PDF, where each cheque's payee, figures and
// date are found on the paper where the template puts them.
import { execFileSync } from "node:child_process";
import { existsSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostSetup, jobBank, jobTemplate, monthsAfter, textOrigin, type PrintedKey } from "../cheque-job-fixture.ts";
import { renderGreyPage } from "./pdf-raster.ts";
import { callBridge, launchApp, makeUserFolders, setFieldValue, waitFor, type RunningApp, type Session } from "./webdriver.ts";

const pageUrl = "tolvane://localhost/index.html";
// The program's own Private host, known once it runs.
let hostUrl: string;
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const payee = "Coral Properties";

async function find(session: Session, xpath: string): Promise<string> {
  return waitFor(
    async () => {
      try {
        const found = await session.request<Record<string, string>>("POST", "/element", { using: "xpath", value: xpath });
        return found[elementKey];
      } catch {
        return undefined;
      }
    },
    60_000,
    xpath,
  );
}

async function click(session: Session, xpath: string) {
  await session.request("POST", `/element/${await find(session, xpath)}/click`, {});
}

const button = (name: string) => `//button[normalize-space()="${name}" or @aria-label="${name}"]`;

// Ink (dark pixels) of one page at ten pixels per millimetre.
function pageInk(pdf: string, page: number) {
  const { width, height, grey } = renderGreyPage(pdf, `${pdf}-page`, page, 10);
  /** The ink's box, in millimetres, inside a window of the page (millimetres too). */
  return (window: { left: number; top: number; right: number; bottom: number }) => {
    let box: { left: number; top: number; right: number; bottom: number } | null = null;
    for (let y = Math.max(0, Math.round(window.top * 10)); y < Math.min(height, Math.round(window.bottom * 10)); y += 1) {
      for (let x = Math.max(0, Math.round(window.left * 10)); x < Math.min(width, Math.round(window.right * 10)); x += 1) {
        if (grey(x, y) >= 128) continue;
        box = box
          ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x), bottom: Math.max(box.bottom, y) }
          : { left: x, top: y, right: x, bottom: y };
      }
    }
    return box && { left: box.left / 10, top: box.top / 10, right: (box.right + 1) / 10, bottom: (box.bottom + 1) / 10 };
  };
}

function pdfInfo(pdf: string) {
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
  const mm = (points: string | undefined) => Math.round((Number(points) * 25.4) / 72);
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), widthMm: mm(size?.[1]), heightMm: mm(size?.[2]) };
}

describe("a cheque job printed from the real window", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "cheques.pdf");
  let app: RunningApp;
  let session: Session;

  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
    hostUrl = app.hostUrl;
    session = app.session;
    // This computer is the office's Private host, set up with the bank and template as its catalog.
    const started = await callBridge(session, "start_private_server", { lanAccess: false });
    expect(started.ok).toBe(true);
    const machine = await callBridge(session, "get_machine_id");
    const deviceId = machine.ok ? String(machine.value) : "";
    const setup = await fetch(`${hostUrl}/api/private/activate`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(hostSetup(deviceId)),
    });
    expect(setup.status).toBe(200);
    const saved = await fetch(`${hostUrl}/api/app/payees`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Device-Id": deviceId },
      body: JSON.stringify({ name: payee }),
    });
    expect(saved.status).toBe(200);
    await session.execute(
      `localStorage.setItem("marrowbeckfern.registration", arguments[0]);
       localStorage.setItem("marrowbeckfern.runtimeConfig", arguments[1]);`,
      JSON.stringify(hostSetup(deviceId).registration),
      JSON.stringify({ mode: "private", apiBaseUrl: `${hostUrl}/`, lanSharing: false }),
    );
    await session.request("POST", "/url", { url: pageUrl });
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  // The text's glyphs begin where the template puts its text line, less the glyphs' own side
  // bearing and the space above their tops, measured with the cheque font in the window.
  async function expectTextAt(ink: ReturnType<typeof pageInk>, page: number, key: PrintedKey, text: string) {
    const origin = textOrigin(key);
    const glyphs = await session.executeAsync<{ left: number; ascent: number }>(
      `const [text, fontPx, done] = arguments;
       const font = '700 ' + fontPx + 'px "Space Grotesk Variable"';
       document.fonts.load(font).then(() => {
         const context = document.createElement("canvas").getContext("2d");
         context.font = font;
         context.textBaseline = "top";
         const metrics = context.measureText(text);
         done({ left: metrics.actualBoundingBoxLeft, ascent: metrics.actualBoundingBoxAscent });
       });`,
      text,
      origin.fontPx,
    );
    const mmPerPx = jobTemplate.chequeWidthMm / jobTemplate.imageWidth;
    const expected = { left: origin.leftMm - glyphs.left * mmPerPx, top: origin.topMm - glyphs.ascent * mmPerPx };
    const found = ink({ left: expected.left - 6, top: expected.top - 6, right: expected.left + 60, bottom: expected.top + 10 });
    expect(found, `${key} on page ${page}`).not.toBeNull();
    expect(Math.abs(found!.left - expected.left), `${key} left on page ${page}`).toBeLessThanOrEqual(1);
    expect(Math.abs(found!.top - expected.top), `${key} top on page ${page}`).toBeLessThanOrEqual(1);
  }

  const present = (xpath: string) =>
    session
      .request<Record<string, string>>("POST", "/element", { using: "xpath", value: xpath })
      .then((found) => found[elementKey], () => undefined);

  // Chooses the bank, again while its templates have not shown: a click that lands as its
  // card re-renders can be lost under load.
  async function chooseBank(bank: string, template: string) {
    await waitFor(
      async () => {
        if (await present(button(template))) return true;
        const card = await present(button(bank));
        if (card) await session.request("POST", `/element/${card}/click`, {}).catch(() => undefined);
        return undefined;
      },
      60_000,
      `the templates of ${bank}`,
    );
  }

  // Opens the payee picker and chooses the payee, opening it again should a re-render of the
  // page close it before the payee list has arrived. While the editor is not open yet, the
  // template is chosen again: a click that lands as its card re-renders can be lost.
  async function choosePayee(template?: string) {
    const option = `//*[@data-slot="payee-list"]//button[normalize-space()="${payee}"]`;
    await waitFor(
      async () => {
        if (!(await present(`//*[@data-slot="payee-list"]`))) {
          const picker = await present(`//button[@role="combobox" and @id="pay-to"]`);
          if (!picker) {
            const card = template === undefined ? undefined : await present(button(template));
            if (card) await session.request("POST", `/element/${card}/click`, {}).catch(() => undefined);
            return undefined;
          }
          await session.request("POST", `/element/${picker}/click`, {});
        }
        const found = await present(option);
        if (!found) return undefined;
        await session.request("POST", `/element/${found}/click`, {});
        return true;
      },
      60_000,
      option,
    );
  }

  async function printJob(count: number, amount: string) {
    rmSync(pdf, { force: true });
    await choosePayee(jobTemplate.name);
    await setFieldValue(session, "job-amount", amount);
    await setFieldValue(session, "job-count", String(count));
    await find(session, `//table[@aria-rowcount="${count + 1}"]`);
    await click(session, button("Print All"));
    await waitFor(async () => (existsSync(pdf) && statSync(pdf).size > 0 ? true : undefined), 60_000, "the printed PDF");
    // The editor starts a new job once printing has ended.
    await waitFor(
      async () => ((await session.execute<string>(`return document.getElementById("job-amount").value`)) === "" ? true : undefined),
      60_000,
      "the editor to start a new job",
    );
  }

  it("puts each cheque's payee, figures and date within 1 mm of where the template places them", async () => {
    await chooseBank(jobBank.name, jobTemplate.name);
    await click(session, button(jobTemplate.name));
    const today = new Date();
    await printJob(3, "12500.5");

    expect(pdfInfo(pdf)).toEqual({ pages: 3, widthMm: jobTemplate.pageWidthMm, heightMm: jobTemplate.pageHeightMm });
    for (let page = 1; page <= 3; page += 1) {
      const ink = pageInk(pdf, page);
      await expectTextAt(ink, page, "payee", payee);
      await expectTextAt(ink, page, "amount_numbers", "12,500.50");
      await expectTextAt(ink, page, "date", monthsAfter(today, page - 1));
    }
  });

  it("prints a 20-cheque job through the whole print sequence with every page's text in place", async () => {
    // The deck says how far its pages have come while they paint.
    await session.execute(
      `window.progressSeen = [];
       new MutationObserver(() => {
         const status = document.querySelector("[data-slot=print-progress]");
         if (status) window.progressSeen.push(status.textContent);
       }).observe(document.body, { childList: true, subtree: true, characterData: true });`,
    );
    await printJob(20, "800");
    expect(pdfInfo(pdf)).toEqual({ pages: 20, widthMm: jobTemplate.pageWidthMm, heightMm: jobTemplate.pageHeightMm });
    const seen = await session.execute<string[]>("return window.progressSeen");
    expect(seen[0]).toMatch(/^Preparing \d+ of 20…$/);
    expect(await session.execute("return document.querySelector('[data-slot=print-progress]')")).toBeNull();
    for (let page = 1; page <= 20; page += 1) await expectTextAt(pageInk(pdf, page), page, "payee", payee);
  });

  it("keeps the job table's horizontal scrollbar drawn when its columns pass the window's edge", async () => {
    // The editor is still open on a new job after the prints above.
    await session.request("POST", "/window/rect", { width: 1094, height: 800 });
    await find(session, `//table[@aria-rowcount]`);
    const scroller = await waitFor(
      () =>
        session.execute<{ overflow: number; bar: number } | null>(
          `const box = document.querySelector("[data-cheque-job-table-scroll-container]");
           if (!box || box.scrollWidth <= box.clientWidth) return null;
           const style = getComputedStyle(box);
           const borders = parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
           return { overflow: box.scrollWidth - box.clientWidth, bar: box.offsetHeight - box.clientHeight - borders };`,
        ).then((found) => found ?? undefined),
      60_000,
      "the job table wider than the window",
    );
    expect(scroller.overflow).toBeGreaterThan(0);
    // An overlay scrollbar takes no room and shows only under the pointer.
    expect(scroller.bar).toBeGreaterThanOrEqual(10);
  });
});
