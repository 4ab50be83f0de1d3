// The cheque as the printer gets it: a PNG at three times the template's pixel size,
// turned and mirrored for this computer's printer.
import { chequeFieldDrawings, chequeTextColour, crossingBarColour, type ChequeTexts, type DrawingTemplate, type FieldVisibility } from "./cheque-fields.ts";
import { chequeFont } from "./line-fit.ts";
import type { PrintPreferences } from "./print-preferences.ts";

export const rasterScale = 3;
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

function blankCanvas(width: number, height: number, failure: string) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(failure);
  context.fillStyle = canvasBackground;
  context.fillRect(0, 0, width, height);
  return { canvas, context };
}

/** A new canvas holding the old one turned a quarter turn clockwise. */
export function rotateCanvas(source: HTMLCanvasElement): HTMLCanvasElement {
  const { canvas, context } = blankCanvas(source.height, source.width, "Failed to create rotated cheque print canvas context.");
  context.translate(canvas.width, 0);
  context.rotate(Math.PI / 2);
  context.drawImage(source, 0, 0);
  return canvas;
}

function mirrorCanvas(source: HTMLCanvasElement, horizontal: boolean, vertical: boolean): HTMLCanvasElement {
  const { canvas, context } = blankCanvas(source.width, source.height, "Failed to create transformed cheque print canvas context.");
  context.translate(horizontal ? canvas.width : 0, vertical ? canvas.height : 0);
  context.scale(horizontal ? -1 : 1, vertical ? -1 : 1);
  context.drawImage(source, 0, 0);
  return canvas;
}

export interface ChequeImageOptions {
  chequeImageUrl?: string | null;
  printableFieldVisibility?: FieldVisibility | null;
  includeBackgroundImage?: boolean;
  printPreferences?: PrintPreferences | null;
}

/** Fails with an English text; the print deck then prints the page-element fallback. */
export async function renderChequeImage(
  template: DrawingTemplate,
  cheque: ChequeTexts,
  { chequeImageUrl, printableFieldVisibility, includeBackgroundImage = true, printPreferences }: ChequeImageOptions = {},
): Promise<string> {
  // Measuring before the cheque font has loaded would fit every text to a fallback face.
  if (typeof document !== "undefined" && document.fonts?.ready) await document.fonts.ready;

  const canvas = document.createElement("canvas");
  canvas.width = Math.round(template.imageWidth * rasterScale);
  canvas.height = Math.round(template.imageHeight * rasterScale);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Failed to create cheque print canvas context.");
  context.scale(rasterScale, rasterScale);
  context.imageSmoothingEnabled = true;
  context.fillStyle = canvasBackground;
  context.fillRect(0, 0, template.imageWidth, template.imageHeight);

  if (includeBackgroundImage && chequeImageUrl) {
    const image = await loadImage(chequeImageUrl);
    context.drawImage(image, 0, 0, template.imageWidth, template.imageHeight);
  }

  context.textBaseline = "top";
  const measure = (text: string, fontSizePx: number) => {
    context.font = chequeFont(fontSizePx);
    return context.measureText(text).width;
  };
  for (const drawing of chequeFieldDrawings(template, cheque, printableFieldVisibility, { measure, barsAtDrawingSize: true })) {
    if (drawing.bars) {
      const { left, width, thickness, bottomTop } = drawing.bars;
      context.fillStyle = crossingBarColour;
      context.fillRect(drawing.left + left, drawing.top, width, thickness);
      context.fillRect(drawing.left + left, drawing.top + bottomTop, width, thickness);
    }
    context.font = chequeFont(drawing.drawingFontSize);
    context.fillStyle = chequeTextColour;
    context.fillText(drawing.text, drawing.left + drawing.box.x, drawing.top + drawing.box.y);
  }

  // Turn first, then mirror, so the flips act on the cheque as it lies on the page.
  const turned = printPreferences?.orientation === "portrait" ? rotateCanvas(canvas) : canvas;
  const flipHorizontal = printPreferences?.flipHorizontal === true;
  const flipVertical = printPreferences?.flipVertical === true;
  const result = flipHorizontal || flipVertical ? mirrorCanvas(turned, flipHorizontal, flipVertical) : turned;
  return result.toDataURL("image/png");
}
