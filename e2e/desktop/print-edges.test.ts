// The sheet prints whole and true in the real window: decks of every page kind, one sheet
// and several, carry square marks flush with each edge and corner; printed to PDF, each
// mark's ink lands at its place within 0.5 mm and nothing else is inked.
import { execFileSync } from "node:child_process";
import { existsSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readInk, type MmBox } from "./pdf-raster.ts";
import { launchApp, makeUserFolders, waitFor, type RunningApp } from "./webdriver.ts";

const markMm = 3;
const toleranceMm = 0.5;

// Marks flush with each corner and the middle of each edge, and one in the middle.
function marks(widthMm: number, heightMm: number): MmBox[] {
  const across = [0, (widthMm - markMm) / 2, widthMm - markMm];
  const down = [0, (heightMm - markMm) / 2, heightMm - markMm];
  return across.flatMap((left) => down.map((top) => ({ left, top, right: left + markMm, bottom: top + markMm })));
}

const pageKinds = [
  { kind: "A4 portrait", widthMm: 210, heightMm: 297 },
  { kind: "A4 landscape", widthMm: 297, heightMm: 210 },
  { kind: "a cheque-sized page", widthMm: 203.2, heightMm: 89.8 },
];
const cases = pageKinds.flatMap((page) => [1, 3].map((sheets) => ({ ...page, sheets })));

describe("a print deck's sheets printed from the real window", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "edges.pdf");
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it.each(cases)("prints $kind on $sheets sheet(s) with every edge and corner mark in place", async ({ widthMm, heightMm, sheets }) => {
    const { session } = app;
    rmSync(pdf, { force: true });
    // A deck as the product's decks are built: a page rule, then one print page per sheet,
    // one pixel short of its sheet.
    await session.execute(
      `const [widthMm, heightMm, sheets, marks] = arguments;
       document.querySelector("[data-print-deck-root=edges]")?.remove();
       const deck = document.createElement("div");
       deck.className = "print-deck";
       deck.dataset.printDeckRoot = "edges";
       deck.dataset.printActive = "true";
       const rule = document.createElement("style");
       rule.textContent = "@media print { @page { size: " + widthMm + "mm " + heightMm + "mm; margin: 0; } }";
       deck.append(rule);
       for (let sheet = 0; sheet < sheets; sheet += 1) {
         const page = document.createElement("div");
         page.className = "print-page";
         page.style.cssText = "position:relative;overflow:hidden;background:#fff;width:" + widthMm + "mm;height:calc(" + heightMm + "mm - 1px)";
         for (const mark of marks) {
           const square = document.createElement("div");
           square.style.cssText = "position:absolute;background:#000;left:" + mark.left + "mm;top:" + mark.top + "mm;width:" + (mark.right - mark.left) + "mm;height:" + (mark.bottom - mark.top) + "mm";
           page.append(square);
         }
         deck.append(page);
       }
       window.__printEnded = false;
       window.addEventListener("afterprint", () => { window.__printEnded = true; }, { once: true });
       document.body.append(deck);
       requestAnimationFrame(() => requestAnimationFrame(() => window.print()));`,
      widthMm,
      heightMm,
      sheets,
      marks(widthMm, heightMm),
    );
    await waitFor(
      async () => ((await session.execute<boolean>("return window.__printEnded")) && existsSync(pdf) && statSync(pdf).size > 0 ? true : undefined),
      60_000,
      "the printed PDF",
    );

    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    expect(Number(/^Pages:\s+(\d+)/m.exec(info)?.[1])).toBe(sheets);
    const expected = marks(widthMm, heightMm);
    for (let sheet = 1; sheet <= sheets; sheet += 1) {
      const ink = readInk(pdf, join(folders.env.HOME, `sheet-${sheet}`), sheet);
      expect([ink.widthMm, ink.heightMm].map(Math.round)).toEqual([widthMm, heightMm].map(Math.round));
      for (const mark of expected) {
        const found = ink.box({ left: mark.left - 2, top: mark.top - 2, right: mark.right + 2, bottom: mark.bottom + 2 });
        const where = `sheet ${sheet}, mark at ${mark.left.toFixed(1)}, ${mark.top.toFixed(1)} mm`;
        expect(found, where).not.toBeNull();
        for (const edge of ["left", "top", "right", "bottom"] as const) {
          expect(Math.abs(found![edge] - mark[edge]), `${where}: ${edge} edge at ${found![edge]} mm`).toBeLessThanOrEqual(toleranceMm);
        }
      }
      const grown = expected.map((mark) => ({ left: mark.left - 0.5, top: mark.top - 0.5, right: mark.right + 0.5, bottom: mark.bottom + 0.5 }));
      const stray = ink.strayMarks(grown);
      expect(stray.count, `sheet ${sheet}: marks outside the squares, first at ${JSON.stringify(stray.first)}`).toBe(0);
    }
  });
});
