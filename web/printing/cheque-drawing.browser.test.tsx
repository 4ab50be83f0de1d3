// A cheque drawn on a template image in the real browser with the cheque font: the texts
// land where the field boxes say, crossing bars match the drawn text, the raster turns and
// mirrors for the printer, and print pages measure one pixel short of the sheet.
// Screenshots land in web/test-results/printing for a person to look at.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { page } from "vitest/browser";
import type { TemplateField } from "../app/common/records.ts";
import { ChequePreview } from "./cheque-face.tsx";
import type { ChequeTexts, DrawingTemplate } from "./cheque-fields.ts";
import { renderChequeImage } from "./cheque-raster.ts";
import { chequeFont, measureTextWidth } from "../app/cheque-maths/line-fit.ts";
import { PrintPage } from "./print-deck.tsx";

const shots = "../test-results/printing";
const width = 600;
const height = 270;
const red = [220, 20, 20];
const blue = [20, 20, 220];

// A pale leaf with a red mark at its top-left corner and a blue one at its top-right.
function leafImage(): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#e8f1ea";
  context.fillRect(0, 0, width, height);
  context.strokeStyle = "#7a8f7f";
  for (const y of [0.4, 0.52, 0.64]) context.strokeRect(width * 0.08, height * y, width * 0.7, 0);
  context.fillStyle = `rgb(${red})`;
  context.fillRect(0, 0, 30, 30);
  context.fillStyle = `rgb(${blue})`;
  context.fillRect(width - 30, 0, 30, 30);
  return canvas.toDataURL("image/png");
}

const field = (key: string, x: number, y: number, w: number, h: number, extra: Partial<TemplateField> = {}): TemplateField => ({
  key,
  label: key,
  x,
  y,
  width: w,
  height: h,
  visible: true,
  ...extra,
});

let template: DrawingTemplate;
const cheque: ChequeTexts = {
  id: "repeat-0",
  payee: "Nadia Haddad Trading",
  date: "05/03/2026",
  amount: "12,500.00",
  amountWordsLine1: "Twelve Thousand Five Hundred Dirhams",
  amountWordsLine2: "and Fifty Fils Only",
  crossing: "A/C Payee",
  memo: "Rent March",
};

beforeAll(async () => {
  template = {
    name: "Leaf bank",
    imageUrl: leafImage(),
    imageWidth: width,
    imageHeight: height,
    chequeWidthMm: 180,
    chequeHeightMm: 81,
    fontSize: 12,
    fields: [
      field("date", 0.7, 0.08, 0.26, 0.1, { dateFormat: "yyyy-mm-dd" }),
      field("payee", 0.1, 0.3, 0.5, 0.1, { caseMode: "upper" }),
      field("amount_words_line_1", 0.08, 0.42, 0.4, 0.1),
      field("amount_words_line_2", 0.08, 0.54, 0.7, 0.1),
      field("amount_numbers", 0.74, 0.3, 0.22, 0.1),
      field("crossing", 0.04, 0.05, 0.3, 0.12),
      field("memo", 0.08, 0.66, 0.4, 0.1, { visible: false }),
    ],
  };
  await document.fonts.load(chequeFont(16), "A");
});
afterEach(cleanup);

const rectOf = (element: Element) => element.getBoundingClientRect();
function textRect(key: string) {
  const span = document.querySelector(`[data-field-key="${key}"] [data-field-text]`)!;
  const range = document.createRange();
  range.selectNodeContents(span);
  return { span: rectOf(span), ink: range.getBoundingClientRect(), fontSize: parseFloat(getComputedStyle(span).fontSize) };
}

// The pixel rows a crossing field inks with its bars and with its text, two rows of margin
// above and below the box. Bars are neutral dark grey; the text is navy, bluer than it is
// red wherever it inks.
function crossingInkRows(
  at: (x: number, y: number) => readonly number[],
  box: { left: number; top: number; right: number; bottom: number },
) {
  const rows = { bar: new Set<number>(), text: new Set<number>() };
  for (let y = box.top - 2; y < box.bottom + 2; y += 1) {
    for (let x = box.left; x < box.right; x += 1) {
      const [r, g, b] = at(x, y);
      if (r > 240 && g > 240 && b > 240) continue;
      if (b - r > 12) rows.text.add(y);
      else if (r < 80 && Math.abs(b - r) <= 6) rows.bar.add(y);
    }
  }
  return rows;
}

describe("cheque preview on its template image", () => {
  it.each([
    ["at the image's size", width],
    ["scaled to half", 300],
  ])("puts each text at its field box %s", async (_, previewWidth) => {
    render(<ChequePreview template={template} cheque={cheque} previewWidth={previewWidth} />);
    const stage = rectOf(document.querySelector("[data-cheque-preview-stage]")!);
    const scale = previewWidth / width;
    expect(stage.width).toBeCloseTo(previewWidth, 1);
    expect(stage.height).toBeCloseTo(previewWidth * 0.45, 1);
    // payee: left 60 + 10, field 27 px high at 16 px text: top 81 + 6.
    // amount_numbers: left 444 + 10, same height.
    // date: left 420 + 10, top 21.6 + 6.
    for (const [key, left, top] of [
      ["payee", 70, 87],
      ["amount_numbers", 454, 87],
      ["date", 430, 27.6],
    ] as const) {
      const { span } = textRect(key);
      expect(span.left - stage.left).toBeCloseTo(left * scale, 0);
      expect(span.top - stage.top).toBeCloseTo(top * scale, 0);
    }
    expect(document.querySelector('[data-field-key="payee"]')!.textContent).toBe("NADIA HADDAD TRADING");
    expect(document.querySelector('[data-field-key="date"]')!.textContent).toBe("2026-03-05");
    expect(document.querySelector('[data-field-key="memo"]')).toBeNull();
  });

  it("shrinks a long line into its room and draws crossing bars 12 px longer than the text", () => {
    render(<ChequePreview template={template} cheque={cheque} />);
    const words = textRect("amount_words_line_1");
    expect(words.fontSize).toBeLessThan(16);
    expect(words.fontSize).toBeGreaterThan(8);
    // The room is the field (240 px) less 10 px on each side.
    expect(words.ink.width).toBeLessThanOrEqual(220.5);
    expect(words.ink.width).toBeGreaterThan(200);

    const crossing = textRect("crossing");
    expect(crossing.fontSize).toBe(16);
    const bars = [...document.querySelectorAll('[data-field-key="crossing"] [data-crossing-bar]')].map(rectOf);
    expect(bars).toHaveLength(2);
    const fieldBox = rectOf(document.querySelector('[data-field-key="crossing"]')!);
    for (const bar of bars) {
      expect(bar.left - fieldBox.left).toBeCloseTo(4, 1);
      expect(bar.width).toBeCloseTo(crossing.ink.width + 12, 0);
      expect(bar.width).toBeCloseTo(measureTextWidth("A/C Payee", 16) + 12, 1);
    }
    expect(bars[0].top).toBeCloseTo(fieldBox.top, 1);
    expect(bars[1].bottom).toBeCloseTo(fieldBox.bottom, 1);
  });
});

async function pixelsOf(url: string) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d")!;
  context.drawImage(image, 0, 0);
  const at = (x: number, y: number) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
  return { width: canvas.width, height: canvas.height, at };
}

const near = (actual: number[], expected: number[]) => actual.every((value, i) => Math.abs(value - expected[i]) <= 12);

describe("cheque raster for the printer", () => {
  it.each([
    ["unturned", null, [width * 3, height * 3], { topLeft: red, topRight: blue }],
    ["landscape, mirrored left to right", { orientation: "landscape", alignment: "top-left", flipHorizontal: true, flipVertical: false }, [width * 3, height * 3], { topLeft: blue, topRight: red }],
    ["portrait: turned clockwise", { orientation: "portrait", alignment: "top-left", flipHorizontal: false, flipVertical: false }, [height * 3, width * 3], { topRight: red, bottomRight: blue }],
    ["portrait, then mirrored left to right", { orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: false }, [height * 3, width * 3], { topLeft: red, bottomLeft: blue }],
    ["portrait, then mirrored top to bottom", { orientation: "portrait", alignment: "top-left", flipHorizontal: false, flipVertical: true }, [height * 3, width * 3], { bottomRight: red, topRight: blue }],
  ] as const)("%s", async (_, printPreferences, [w, h], corners) => {
    const url = await renderChequeImage(template, cheque, { chequeImageUrl: template.imageUrl, printPreferences });
    const pixels = await pixelsOf(url);
    expect([pixels.width, pixels.height]).toEqual([w, h]);
    const spots = { topLeft: [5, 5], topRight: [w - 6, 5], bottomLeft: [5, h - 6], bottomRight: [w - 6, h - 6] } as const;
    for (const [corner, colour] of Object.entries(corners)) {
      const [x, y] = spots[corner as keyof typeof spots];
      expect(near(pixels.at(x, y), colour), `${corner} is ${pixels.at(x, y)}`).toBe(true);
    }
  });

  it("leaves the background out when asked and draws the text in the cheque colour", async () => {
    const url = await renderChequeImage(template, cheque, { chequeImageUrl: template.imageUrl, includeBackgroundImage: false });
    const pixels = await pixelsOf(url);
    expect(pixels.at(5, 5)).toEqual([255, 255, 255]);
    // The top crossing bar starts 4 px into a field at 24 px, 13.5 px down: image px × 3.
    expect(near(pixels.at((24 + 8) * 3, Math.round(13.5 * 3 + 3)), [17, 17, 17])).toBe(true);
  });

  it("fails with a clear text when the cheque image does not load", async () => {
    await expect(renderChequeImage(template, cheque, { chequeImageUrl: "data:image/png;base64,AAAA" })).rejects.toThrow(
      "Failed to load cheque image.",
    );
  });
});

describe("crossing bars on the printed raster", () => {
  // Crossing fields of different heights (image pixels of 270) and sizes, drawn alone:
  // every row the text inks lies clear of both bars' rows, by at least a raster pixel.
  it.each([
    [20.5, 12],
    [32.4, 12],
    [32.4, 20],
    [54, 12],
    [14, 12],
  ])("a %d px field at size %d", async (heightPx, size) => {
    const only = { ...template, fields: [field("crossing", 0.04, 0.05, 0.3, heightPx / height, { fontSize: size })] };
    const { at } = await pixelsOf(await renderChequeImage(only, cheque, { includeBackgroundImage: false }));
    const scale = 3;
    const [left, top] = [Math.round(0.04 * width * scale), Math.round(0.05 * height * scale)];
    const [right, bottom] = [left + Math.round(0.3 * width * scale), top + Math.round(heightPx * scale)];
    const rows = crossingInkRows(at, { left, top, right, bottom });
    expect(rows.text.size).toBeGreaterThan(heightPx > 15 ? 10 : 3);
    if (heightPx > 15) expect(rows.bar.size).toBeGreaterThan(0);
    for (const y of rows.text) expect(rows.bar.has(y) || rows.bar.has(y - 1) || rows.bar.has(y + 1), `text ink on row ${y} touches a bar`).toBe(false);
  });
});

describe("crossing bars in the on-screen preview", () => {
  // The same cramped field as on paper, shown three times the template's size: the rows the
  // navy text inks lie clear of the grey bars' rows.
  it.each([
    [20.5, 12],
    [32.4, 20],
  ])("a %d px field at size %d", async (heightPx, size) => {
    await page.viewport(2000, 1000);
    const only = { ...template, fields: [field("crossing", 0.04, 0.05, 0.3, heightPx / height, { fontSize: size })] };
    render(<ChequePreview template={only} cheque={cheque} previewWidth={width * 3} showChequeImage={false} />);
    const stage = document.querySelector<HTMLElement>("[data-cheque-preview-stage]")!;
    const shot = await page.screenshot({ element: stage, base64: true, save: false });
    const { at } = await pixelsOf(`data:image/png;base64,${shot}`);
    const ratio = window.devicePixelRatio * 3;
    const [left, top] = [Math.round(0.04 * width * ratio), Math.round(0.05 * height * ratio)];
    const [right, bottom] = [left + Math.round(0.3 * width * ratio), top + Math.round(heightPx * ratio)];
    const rows = crossingInkRows(at, { left, top, right, bottom });
    expect(rows.text.size).toBeGreaterThan(10);
    expect(rows.bar.size).toBeGreaterThan(0);
    for (const y of rows.text) expect(rows.bar.has(y) || rows.bar.has(y - 1) || rows.bar.has(y + 1), `text ink on row ${y} touches a bar`).toBe(false);
  });
});

describe("print page", () => {
  it("is the sheet's width and one pixel shorter than the sheet", () => {
    render(<PrintPage template={template} cheque={cheque} renderedPageImage={null} alwaysRender />);
    const sheet = rectOf(document.querySelector(".print-page")!);
    const mm = 96 / 25.4;
    expect(sheet.width).toBeCloseTo(210 * mm, 1);
    expect(sheet.height).toBeCloseTo(297 * mm - 1, 1);
    const stage = rectOf(document.querySelector(".print-cheque-stage")!);
    expect(stage.width).toBeCloseTo(180 * mm, 1);
    expect(stage.left - sheet.left).toBeCloseTo(15 * mm, 1);
  });

  it("turns the fallback face to the same place as the raster", async () => {
    const preferences = { orientation: "portrait", alignment: "top-right", flipHorizontal: false, flipVertical: false } as const;
    render(<PrintPage template={template} cheque={cheque} renderedPageImage={null} alwaysRender printPreferences={preferences} />);
    const stage = rectOf(document.querySelector(".print-cheque-stage")!);
    const mm = 96 / 25.4;
    expect([stage.width, stage.height]).toEqual([expect.closeTo(81 * mm, 1), expect.closeTo(180 * mm, 1)]);
    // Turned clockwise, the cheque's top-left corner lies at the stage's top-right.
    const payee = rectOf(document.querySelector('[data-field-key="payee"]')!);
    const perPx = (180 * mm) / width;
    expect(stage.right - payee.right).toBeCloseTo(0.3 * height * perPx, 0);
    expect(payee.top - stage.top).toBeCloseTo(0.1 * width * perPx, 0);
  });
});

describe("the picture a person looks at", () => {
  it("shows the preview above the turned, mirrored raster", async () => {
    const raster = await renderChequeImage(template, cheque, {
      chequeImageUrl: template.imageUrl,
      printPreferences: { orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: false },
    });
    render(
      <div style={{ display: "flex", flexDirection: "column", gap: 16, padding: 8, background: "#f4f4f5", alignItems: "flex-start" }}>
        <ChequePreview template={template} cheque={cheque} previewWidth={300} />
        <img src={raster} alt="raster" style={{ width: height / 2, height: width / 2, outline: "1px solid #999" }} />
      </div>,
    );
    const shown = document.querySelector<HTMLImageElement>('img[alt="raster"]')!;
    await shown.decode();
    // What the picture holds: the preview at 300 px over the raster, both whole in the
    // window; the raster stands upright (turned) with the red mark kept on the left
    // (mirrored back) and the blue one below it.
    const preview = rectOf(document.querySelector("[data-cheque-preview-stage]")!);
    const picture = rectOf(shown);
    expect(preview.width).toBeCloseTo(300, 0);
    expect(picture.top).toBeGreaterThanOrEqual(preview.bottom);
    for (const rect of [preview, picture]) expect(rect.bottom).toBeLessThanOrEqual(window.innerHeight);
    expect(picture.height).toBeGreaterThan(picture.width);
    expect(document.querySelector('[data-field-key="payee"]')!.textContent).toBe("NADIA HADDAD TRADING");
    const pixels = await pixelsOf(raster);
    expect(near(pixels.at(5, 5), red)).toBe(true);
    expect(near(pixels.at(5, pixels.height - 6), blue)).toBe(true);
    await page.screenshot({ path: `${shots}/cheque-preview-and-raster.png` });
  });
});
