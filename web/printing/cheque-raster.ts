// The cheque as the printer gets it: a PNG at three times the template's pixel size,
// turned and mirrored for this computer's printer, drawn on one canvas.
import { chequeFieldDrawings, chequeTextColour, crossingBarColour, type ChequeTexts, type DrawingTemplate, type FieldVisibility } from "./cheque-fields.ts";
import { chequeFont } from "../app/cheque-maths/line-fit.ts";
import type { PixelRect } from "./page-png.ts";
import type { PrintPreferences } from "../print-preferences/print-preferences.ts";

export const rasterScale = 3;

/** A page canvas's drawing context, on the page or on a worker. */
export type Canvas2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
const canvasBackground = "#ffffff";

export function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.decoding = "sync";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Failed to load cheque image."));
    image.src = url;
  });
}

/**
 * Maps the cheque's own drawing onto a canvas of the placed size: turned a quarter turn
 * clockwise for portrait, then mirrored, so the flips act on the cheque as it lies on the
 * page. Drawing through this transform puts every pixel where turning and mirroring a
 * finished image would, without a second canvas.
 */
export function placeOnCanvas(
  context: Canvas2D,
  placedWidth: number,
  placedHeight: number,
  printPreferences: PrintPreferences | null | undefined,
): void {
  const flipHorizontal = printPreferences?.flipHorizontal === true;
  const flipVertical = printPreferences?.flipVertical === true;
  context.translate(flipHorizontal ? placedWidth : 0, flipVertical ? placedHeight : 0);
  context.scale(flipHorizontal ? -1 : 1, flipVertical ? -1 : 1);
  if (printPreferences?.orientation === "portrait") {
    context.translate(placedWidth, 0);
    context.rotate(Math.PI / 2);
  }
}

function canvasBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Failed to encode the cheque print image."))), "image/png"),
  );
}

export interface ChequeImageOptions {
  chequeImageUrl?: string | null;
  printableFieldVisibility?: FieldVisibility | null;
  includeBackgroundImage?: boolean;
  printPreferences?: PrintPreferences | null;
}

export type SizedTemplate = Pick<DrawingTemplate, "imageWidth" | "imageHeight">;

/** The placed (turned) pixel size of a cheque's page image. */
export function rasterSize(template: SizedTemplate, printPreferences: PrintPreferences | null | undefined) {
  const width = Math.round(template.imageWidth * rasterScale);
  const height = Math.round(template.imageHeight * rasterScale);
  return printPreferences?.orientation === "portrait" ? { width: height, height: width } : { width, height };
}

export interface ChequeDrawing {
  template: DrawingTemplate;
  cheque: ChequeTexts;
  printableFieldVisibility?: FieldVisibility | null;
  printPreferences?: PrintPreferences | null;
}

/** The canvas pixels a rectangle of the cheque's own drawing covers once placed. */
function placedRect(transform: DOMMatrix, left: number, top: number, right: number, bottom: number): PixelRect {
  const corners = [
    [left, top],
    [right, top],
    [left, bottom],
    [right, bottom],
  ].map(([x, y]) => [transform.a * x + transform.c * y + transform.e, transform.b * x + transform.d * y + transform.f]);
  const xs = corners.map(([x]) => x);
  const ys = corners.map(([, y]) => y);
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}

/**
 * Draws the cheque's texts, turned and mirrored, on a canvas of `rasterSize` (and under
 * them the cheque image, when given). The page and the raster workers share it, so both
 * put every pixel in the same place. Answers the canvas rectangles it inked: each text's
 * glyph bounds and each bar (with a background image, the whole canvas).
 */
export function drawChequeRaster(
  context: Canvas2D,
  { template, cheque, printableFieldVisibility, printPreferences }: ChequeDrawing,
  background: CanvasImageSource | null = null,
): PixelRect[] {
  const { width, height } = rasterSize(template, printPreferences);
  context.fillStyle = canvasBackground;
  context.fillRect(0, 0, width, height);
  placeOnCanvas(context, width, height, printPreferences);
  context.scale(rasterScale, rasterScale);
  context.imageSmoothingEnabled = true;
  const transform = context.getTransform();
  const whole = { left: 0, top: 0, right: width, bottom: height };
  const inked: PixelRect[] = [];
  if (background) {
    context.drawImage(background, 0, 0, template.imageWidth, template.imageHeight);
    inked.push(whole);
  }

  context.textBaseline = "top";
  const measure = (text: string, fontSizePx: number) => {
    context.font = chequeFont(fontSizePx);
    return context.measureText(text).width;
  };
  const measureInk = (text: string, fontSizePx: number) => {
    context.font = chequeFont(fontSizePx);
    const glyphs = context.measureText(text);
    return { top: -glyphs.actualBoundingBoxAscent, bottom: glyphs.actualBoundingBoxDescent };
  };
  for (const drawing of chequeFieldDrawings(template, cheque, printableFieldVisibility, { measure, measureInk })) {
    if (drawing.bars) {
      const { left, width: barWidth, thickness, bottomTop } = drawing.bars;
      context.fillStyle = crossingBarColour;
      for (const barTop of [drawing.top, drawing.top + bottomTop]) {
        context.fillRect(drawing.left + left, barTop, barWidth, thickness);
        inked.push(placedRect(transform, drawing.left + left, barTop, drawing.left + left + barWidth, barTop + thickness));
      }
    }
    context.font = chequeFont(drawing.drawingFontSize);
    context.fillStyle = chequeTextColour;
    const x = drawing.left + drawing.box.x;
    const y = drawing.top + drawing.box.y;
    context.fillText(drawing.text, x, y);
    const glyphs = context.measureText(drawing.text);
    const bounds = [glyphs.actualBoundingBoxLeft, glyphs.actualBoundingBoxRight, glyphs.actualBoundingBoxAscent, glyphs.actualBoundingBoxDescent];
    // Without glyph bounds nothing says where the ink went.
    if (bounds.every(Number.isFinite)) inked.push(placedRect(transform, x - bounds[0], y - bounds[2], x + bounds[1], y + bounds[3]));
    else inked.push(whole);
  }
  return inked;
}

/**
 * The page image as an object URL of a PNG blob, drawn on the page; the caller revokes
 * it when done. Fails with an English text; the print deck then prints the page-element
 * fallback.
 */
export async function renderChequeImage(
  template: DrawingTemplate,
  cheque: ChequeTexts,
  { chequeImageUrl, printableFieldVisibility, includeBackgroundImage = true, printPreferences }: ChequeImageOptions = {},
): Promise<string> {
  // Measuring before the cheque font has loaded would fit every text to a fallback face.
  if (typeof document !== "undefined" && document.fonts?.ready) await document.fonts.ready;
  const background = includeBackgroundImage && chequeImageUrl ? await loadImage(chequeImageUrl) : null;
  const canvas = document.createElement("canvas");
  const size = rasterSize(template, printPreferences);
  canvas.width = size.width;
  canvas.height = size.height;
  // Drawn as the painters draw (a canvas in memory), so a page looks the same either way.
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) throw new Error("Failed to create cheque print canvas context.");
  drawChequeRaster(context, { template, cheque, printableFieldVisibility, printPreferences }, background);
  return URL.createObjectURL(await canvasBlob(canvas));
}
