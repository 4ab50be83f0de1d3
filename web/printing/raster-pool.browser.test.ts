// The painters on worker threads, in the real browser: pages of two templates and two
// layouts, asked for in turn after the painters were warmed for one of them, come back as
// pieces that on white are exactly the pixels the page itself draws for them, and a
// released page's URLs are revoked by the painter that made them.
import "../index.css";
import { beforeAll, describe, expect, it, vi } from "vitest";
import type { TemplateField } from "../app/common/records.ts";
import type { ChequeTexts, DrawingTemplate } from "./cheque-fields.ts";
import { drawChequeRaster, loadImage, rasterSize, type ChequeDrawing } from "./cheque-raster.ts";
import { chequeFont } from "../app/cheque-maths/line-fit.ts";
import { paintPrintPage, releasePrintPage, startPrintPainters } from "./raster-pool.ts";
import type { PageImage } from "./page-png.ts";

const field = (key: string, x: number, y: number, width: number): TemplateField => ({ key, label: key, x, y, width, height: 0.12, visible: true });
const wide: DrawingTemplate = {
  name: "Wide",
  imageUrl: "data:image/png;base64,AAAA",
  imageWidth: 560,
  imageHeight: 238,
  chequeWidthMm: 148,
  chequeHeightMm: 63,
  fontSize: 14,
  fields: [field("payee", 0.12, 0.3, 0.6), field("amount_numbers", 0.74, 0.42, 0.22), field("date", 0.72, 0.08, 0.24), field("crossing", 0.04, 0.06, 0.28)],
};
const narrow: DrawingTemplate = { ...wide, name: "Narrow", imageWidth: 400, imageHeight: 200, fontSize: 11 };
const cheque = (payee: string, crossing = ""): ChequeTexts => ({
  id: payee,
  payee,
  date: "05/03/2026",
  amount: "1,250.00",
  amountWordsLine1: "One Thousand Two Hundred Fifty",
  amountWordsLine2: "",
  crossing,
  memo: "",
});
const portrait = { orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: false } as const;

beforeAll(async () => {
  await document.fonts.load(chequeFont(16), "A");
});

// The page's pieces drawn where they stand on a white canvas of the page's size.
async function pixelsOfPage(page: PageImage, width: number, height: number) {
  expect([page.width, page.height]).toEqual([width, height]);
  const context = new OffscreenCanvas(width, height).getContext("2d")!;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  for (const { rect, url } of page.pieces) {
    const image = await loadImage(url);
    expect([image.naturalWidth, image.naturalHeight]).toEqual([rect.right - rect.left, rect.bottom - rect.top]);
    context.drawImage(image, rect.left, rect.top);
  }
  return new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
}

describe("print page painters", () => {
  it("paint pages of templates and layouts asked for in turn exactly as the page draws them", async () => {
    // More pages than painters, and three kinds of page (a count prime to the painter
    // count on this machine), so each painter changes template and layout between pages.
    const drawings = Array.from({ length: 20 }, (_, index): ChequeDrawing => {
      const payee = `Payee ${index}`;
      return [
        { template: wide, cheque: cheque(payee) },
        { template: narrow, cheque: cheque(payee, "A/C Payee"), printableFieldVisibility: { date: false } },
        { template: wide, cheque: cheque(payee), printPreferences: portrait },
      ][index % 3];
    });
    // Canvases made ahead for one size and layout, with a glyph drawn on them.
    startPrintPainters(wide, portrait);
    // A page painted on the page itself would make its URL here.
    const madeHere = vi.spyOn(URL, "createObjectURL");
    const pages = await Promise.all(drawings.map(paintPrintPage));
    expect(madeHere).not.toHaveBeenCalled();
    madeHere.mockRestore();
    for (const [index, drawing] of drawings.entries()) {
      const { width, height } = rasterSize(drawing.template, drawing.printPreferences);
      const context = new OffscreenCanvas(width, height).getContext("2d")!;
      drawChequeRaster(context, drawing);
      const expected = new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
      // Only the inked areas are pieces: far less than the whole page.
      const pieceArea = pages[index].pieces.reduce((sum, { rect }) => sum + (rect.right - rect.left) * (rect.bottom - rect.top), 0);
      expect(pieceArea, `page ${index + 1}`).toBeLessThan((width * height) / 2);
      const painted = await pixelsOfPage(pages[index], width, height);
      expect(painted.findIndex((pixel, i) => pixel !== expected[i]), `page ${index + 1}`).toBe(-1);
    }
    pages.forEach(releasePrintPage);
  });

  it("revoke a released page's URLs", async () => {
    const page = await paintPrintPage({ template: wide, cheque: cheque("Laila Nasser") });
    const urls = page.pieces.map((piece) => piece.url);
    expect(urls.length).toBeGreaterThan(1);
    await Promise.all(urls.map((url) => loadImage(url)));
    releasePrintPage(page);
    for (const url of urls) {
      await expect
        .poll(() => loadImage(`${url}`).then(() => "loads", () => "revoked"))
        .toBe("revoked");
    }
  });
});
