// One general cheque printed from the real window to a PDF, measured on the page: the
// payee, the amount and the date land where the template puts them.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chequeSize, printedBoxes, seedGeneralWorkspace } from "../host/general-workspace.ts";
import { renderGreyPage } from "./pdf-raster.ts";
import { callBridge, click, launchApp, makeUserFolders, typeInto, waitFor, type RunningApp } from "./webdriver.ts";

// The program's own Private host (with its slash), known once it runs.
let hostUrl: string;
// The template image is 560 × 256 pixels; text starts this many of its pixels into a box.
const imageWidth = 560;
const imageHeight = 256;
const fieldMarginPx = 10;
const pixelsPerMm = 10;

// The inked area of the first page inside a box (millimetres), from a greyscale render.
function inkIn(pdf: string, prefix: string, box: { left: number; top: number; right: number; bottom: number }) {
  const { grey } = renderGreyPage(pdf, prefix, 1, pixelsPerMm);
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = Math.round(box.top * pixelsPerMm); y < box.bottom * pixelsPerMm; y += 1) {
    for (let x = Math.round(box.left * pixelsPerMm); x < box.right * pixelsPerMm; x += 1) {
      if (grey(x, y) < 128) {
        [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
      }
    }
  }
  const mm = (px: number) => px / pixelsPerMm;
  return { left: mm(left), top: mm(top), right: mm(right + 1), bottom: mm(bottom + 1) };
}

describe("a general cheque printed from the window", () => {
  const folders = makeUserFolders();
  const pdf = join(folders.env.HOME, "cheque.pdf");
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ ...folders.env, TOLVANE_TEST_PRINT_PDF: pdf });
    hostUrl = `${app.hostUrl}/`;
  });
  afterAll(async () => {
    await app?.stop();
    folders.remove();
  });

  it("puts the payee, the amount and the date within 1 mm of their places on the template", async () => {
    const { session } = app;
    const identity = await callBridge(session, "get_machine_id");
    const deviceId = identity.ok ? String(identity.value) : "";
    expect(await callBridge(session, "start_private_server", { lanAccess: false })).toMatchObject({ ok: true });
    const { bank, template } = await seedGeneralWorkspace(hostUrl, deviceId);
    const saved = await fetch(`${hostUrl}api/app/chequebooks`, {
      method: "POST",
      headers: { "X-Device-Id": deviceId, "Content-Type": "application/json" },
      body: JSON.stringify({ bankId: bank.id, templateId: template.id, accountNumber: "ACC-1", startingChequeNumber: 1, endingChequeNumber: 50 }),
    });
    expect(saved.status).toBe(200);

    await session.execute(
      `const [deviceId, hostUrl] = arguments;
       localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify({ mode: "private", apiBaseUrl: hostUrl, lanSharing: false }));
       localStorage.setItem("marrowbeckfern.deviceId", deviceId);
       localStorage.setItem("marrowbeckfern.registration", JSON.stringify({ deploymentMode: "private", appType: "GENERAL", deviceId, companyName: "Harbour Office" }));
       location.reload();`,
      deviceId,
      hostUrl,
    );
    await click(session, "css selector", 'button[aria-label="Open Harbour Classic"]');
    await typeInto(session, "#payee-name", "Dana Stone");
    await typeInto(session, 'input[aria-label="Amount 1"]', "1250.5");
    const date = await session.execute<string>("return document.querySelector('[aria-labelledby=cheque-date-label] button').textContent.trim()");
    expect(date).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    await waitFor(
      async () => ((await session.execute<string>("return document.getElementById('cheque-amount').value")) === "1,250.50" ? true : undefined),
      60_000,
      "the total",
    );
    await click(session, "xpath", "//div[@role='toolbar']//button[normalize-space(.)='Print']");
    await waitFor(async () => (existsSync(pdf) ? true : undefined), 60_000, "the printed PDF");
    // The cheque was saved before it printed.
    const listed = await fetch(`${hostUrl}api/app/general-cheques`, { headers: { "X-Device-Id": deviceId } });
    expect(((await listed.json()) as { cheques: Record<string, unknown>[] }).cheques).toEqual([
      expect.objectContaining({ payeeName: "Dana Stone", amount: "1,250.50", chequeNumber: 1 }),
    ]);

    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)!;
    expect([Math.round((Number(size[1]) * 25.4) / 72), Math.round((Number(size[2]) * 25.4) / 72)]).toEqual([
      chequeSize.pageWidthMm,
      chequeSize.pageHeightMm,
    ]);
    const mmPerPixel = chequeSize.widthMm / imageWidth;
    expect(chequeSize.heightMm / imageHeight).toBeCloseTo(mmPerPixel, 6);
    const texts: Record<keyof typeof printedBoxes, string> = { payee: "Dana Stone", amount_numbers: "1,250.50", date };
    for (const [key, box] of Object.entries(printedBoxes) as [keyof typeof printedBoxes, (typeof printedBoxes)[keyof typeof printedBoxes]][]) {
      // Where the cheque font inks this text, in image pixels from the point it is drawn at
      // (12 pt: 16 image pixels, drawn from the top of its line).
      const glyphs = await session.executeAsync<{ top: number; bottom: number; left: number }>(
        `const [text, done] = arguments;
         document.fonts.load('700 16px "Space Grotesk Variable"').then(() => {
           const context = document.createElement("canvas").getContext("2d");
           context.font = '700 16px "Space Grotesk Variable"';
           context.textBaseline = "top";
           const m = context.measureText(text);
           done({ top: -m.actualBoundingBoxAscent, bottom: m.actualBoundingBoxDescent, left: -m.actualBoundingBoxLeft });
         });`,
        texts[key],
      );
      const left = chequeSize.offsetLeftMm + box.x * chequeSize.widthMm;
      const top = chequeSize.offsetTopMm + box.y * chequeSize.heightMm;
      // The text's line is centred in its box less one pixel, never nearer than 6 pixels to its top.
      const lineTopPx = Math.max((box.height * imageHeight - 16) / 2 - 1, 6);
      const expected = {
        left: left + (fieldMarginPx + glyphs.left) * mmPerPixel,
        top: top + (lineTopPx + glyphs.top) * mmPerPixel,
        bottom: top + (lineTopPx + glyphs.bottom) * mmPerPixel,
      };
      // Looked for 3 mm around the box, so text printed a little off is still found.
      const right = left + box.width * chequeSize.widthMm;
      const ink = inkIn(pdf, join(folders.env.HOME, key), { left: left - 3, top: top - 3, right: right + 3, bottom: top + box.height * chequeSize.heightMm + 3 });
      for (const edge of ["left", "top", "bottom"] as const) {
        expect(Math.abs(ink[edge] - expected[edge]), `${key}'s ${edge} edge at ${ink[edge]} mm, drawn for ${expected[edge]} mm`).toBeLessThanOrEqual(1);
      }
    }
  });
});
