// Print pages painted as the raster workers paint them, in the real browser with the cheque
// font: every drop of ink lies inside the areas read back, and the pieces on white decode to
// exactly the canvas's pixels, whichever way the page is turned and mirrored, with crossing bars
// (two inks blending) or without, and when the inked areas understate the ink.
import "../index.css";
import { beforeAll, describe, expect, it } from "vitest";
import type { TemplateField } from "../app/common/records.ts";
import type { ChequeTexts, DrawingTemplate } from "./cheque-fields.ts";
import { drawChequeRaster, rasterSize, type ChequeDrawing } from "./cheque-raster.ts";
import { chequeFont } from "../app/cheque-maths/line-fit.ts";
import { canvasPagePieces, pieceRects, readAreas, type PagePiece, type PixelRect } from "./page-png.ts";
import type { PrintPreferences } from "../print-preferences/print-preferences.ts";

const field = (key: string, x: number, y: number, width: number, extra: Partial<TemplateField> = {}): TemplateField => ({
  key,
  label: key,
  x,
  y,
  width,
  height: 0.1,
  visible: true,
  ...extra,
});

const template: DrawingTemplate = {
  name: "Bench bank",
  imageUrl: "",
  imageWidth: 560,
  imageHeight: 238,
  chequeWidthMm: 148.17,
  chequeHeightMm: 62.97,
  fontSize: 14,
  fields: [
    field("payee", 0.12, 0.3, 0.6, { caseMode: "upper" }),
    field("amount_words_line_1", 0.12, 0.42, 0.62),
    field("amount_words_line_2", 0.05, 0.52, 0.68),
    field("amount_numbers", 0.74, 0.42, 0.22),
    field("date", 0.72, 0.08, 0.24),
    field("crossing", 0.04, 0.06, 0.28),
    // Its text runs off the canvas's right edge.
    field("memo", 0.9, 0.9, 0.4),
  ],
};

const plain: ChequeTexts = {
  id: "plain",
  payee: "Nadia Haddad Trading",
  date: "05/03/2026",
  amount: "12,500.00",
  amountWordsLine1: "Twelve Thousand Five Hundred Dirhams",
  amountWordsLine2: "and Fifty Fils Only",
  crossing: "",
  memo: "Rent March",
};
const crossed = { ...plain, id: "crossed", crossing: "A/C Payee" };
const accented = { ...crossed, id: "accented", payee: "Nguyễn Thị Ánh — Ærøskøbing Ltd. (Ÿ, ǅ, ß)", memo: "Ở đây ụ ẫ ệ" };

const turned = (orientation: "landscape" | "portrait", flipHorizontal: boolean, flipVertical: boolean): PrintPreferences => ({
  orientation,
  alignment: "top-left",
  flipHorizontal,
  flipVertical,
});

beforeAll(async () => {
  await document.fonts.load(chequeFont(16), "A");
});

function paint(drawing: ChequeDrawing) {
  const { width, height } = rasterSize(drawing.template, drawing.printPreferences);
  const context = new OffscreenCanvas(width, height).getContext("2d")!;
  const inked = drawChequeRaster(context, drawing);
  return { context, width, height, inked, pixels: new Uint32Array(context.getImageData(0, 0, width, height).data.buffer) };
}

// The pieces drawn where they stand on a white canvas.
async function decoded(pieces: readonly PagePiece[], width: number, height: number): Promise<Uint32Array> {
  const context = new OffscreenCanvas(width, height).getContext("2d")!;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  for (const { rect, png } of pieces) {
    const bitmap = await createImageBitmap(png);
    expect([bitmap.width, bitmap.height]).toEqual([rect.right - rect.left, rect.bottom - rect.top]);
    context.drawImage(bitmap, rect.left, rect.top);
  }
  return new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
}

const firstDifference = (a: Uint32Array, b: Uint32Array) => a.findIndex((pixel, i) => pixel !== b[i]);

describe("print page PNGs", () => {
  it.each([
    ["unturned, plain", plain, null],
    ["unturned, crossed", crossed, null],
    ["landscape, both flips, accented", accented, turned("landscape", true, true)],
    ["portrait, crossed", crossed, turned("portrait", false, false)],
    ["portrait, mirrored left to right, accented", accented, turned("portrait", true, false)],
    ["portrait, both flips, plain", plain, turned("portrait", true, true)],
  ] as const)("%s: ink only inside the read areas, decoded exactly", async (_, cheque, printPreferences) => {
    const page = paint({ template, cheque, printPreferences });
    const areas = readAreas(page.inked, page.width, page.height);
    let outside = 0;
    let inkedPixels = 0;
    page.pixels.forEach((pixel, i) => {
      if (pixel === 0xffffffff) return;
      inkedPixels += 1;
      const [x, y] = [i % page.width, Math.floor(i / page.width)];
      if (!areas.some((area) => x >= area.left && x < area.right && y >= area.top && y < area.bottom)) outside += 1;
    });
    expect(inkedPixels).toBeGreaterThan(1000);
    expect(outside).toBe(0);
    const pieces = canvasPagePieces(page.context, page.width, page.height, page.inked);
    expect(pieces.map((piece) => piece.rect)).toEqual(pieceRects(areas));
    expect(firstDifference(await decoded(pieces, page.width, page.height), page.pixels)).toBe(-1);
  });

  // Glyph bounds that fell short: the ink crosses the margin's edge, so the whole canvas is read.
  it.each<[string, (rect: PixelRect) => PixelRect]>([
    ["each inked area's middle half", (r) => ({ left: (3 * r.left + r.right) / 4, top: (3 * r.top + r.bottom) / 4, right: (r.left + 3 * r.right) / 4, bottom: (r.top + 3 * r.bottom) / 4 })],
    ["each inked area's left end", (r) => ({ ...r, right: r.left + 10 })],
  ])("decodes exactly when the areas given are only %s", async (_, understate) => {
    const page = paint({ template, cheque: crossed, printPreferences: turned("portrait", true, false) });
    const pieces = canvasPagePieces(page.context, page.width, page.height, page.inked.map(understate));
    expect(pieces.map((piece) => piece.rect)).toEqual([{ left: 0, top: 0, right: page.width, bottom: page.height }]);
    expect(firstDifference(await decoded(pieces, page.width, page.height), page.pixels)).toBe(-1);
  });
});
