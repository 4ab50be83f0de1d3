// The cheque back's arithmetic: the stage's size, the text box in stage pixels, how many
// backs to print, and the box's limits.
export const backsideStageMaxWidth = 860;
export const backsideMinBoxWidth = 120;
export const backsideMinBoxHeight = 48;
export const backsideMinFontSize = 8;
export const backsideMaxFontSize = 72;
export const backsideMaxCount = 1_000;
export const backsidePlaceholder = "Your text here";
export const backsideFontFamily = "'Inter Variable', Inter, sans-serif";

/** The text box as fractions of the stage's width and height. */
export interface BacksideBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const initialBacksideBox: BacksideBox = { x: 0.12, y: 0.34, width: 0.76, height: 0.22 };

export function backsideStageHeight(stageWidth: number, imageWidth: number, imageHeight: number): number {
  if (!(imageWidth > 0) || !(imageHeight > 0)) return stageWidth * 0.42;
  return (stageWidth * imageHeight) / imageWidth;
}

/** The typed number of cheques as a page count: whole, at least 1, at most 1,000. */
export function backsideCount(value: number | string): number {
  const n = typeof value === "number" ? value : value.trim() === "" ? Number.NaN : Number(value);
  if (!Number.isFinite(n)) return 1;
  return Math.min(Math.max(Math.floor(n), 1), backsideMaxCount);
}

/** True when the typed count asks for more than can be printed at once. */
export function backsideCountCapped(value: string): boolean {
  const n = value.trim() === "" ? Number.NaN : Number(value);
  return Number.isFinite(n) && Math.floor(n) > backsideMaxCount;
}

export function backsideCountNote(count: number): string {
  return `${count} backside page${count === 1 ? "" : "s"} will be sent to print.`;
}

export const backsideCapNote = `At most ${backsideMaxCount.toLocaleString("en")} backs are printed at once; the count is held at ${backsideMaxCount.toLocaleString("en")}.`;

export function clampFontSize(points: number): number {
  return Math.min(Math.max(points, backsideMinFontSize), backsideMaxFontSize);
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/** A box in stage pixels kept whole inside the stage, never below the minimum size unless the stage is. */
export function clampBacksideBox(
  x: number,
  y: number,
  width: number,
  height: number,
  stageWidth: number,
  stageHeight: number,
): { x: number; y: number; width: number; height: number } {
  const clampedWidth = Math.min(Math.max(width, backsideMinBoxWidth), stageWidth);
  const clampedHeight = Math.min(Math.max(height, backsideMinBoxHeight), stageHeight);
  const clampedX = clamp(x, 0, Math.max(stageWidth - clampedWidth, 0));
  const clampedY = clamp(y, 0, Math.max(stageHeight - clampedHeight, 0));
  return {
    x: clampedX,
    y: clampedY,
    width: Math.min(clampedWidth, stageWidth - clampedX),
    height: Math.min(clampedHeight, stageHeight - clampedY),
  };
}

export interface BacksideBoxLayout {
  x: number;
  y: number;
  width: number;
  height: number;
  /** What the screen shows in the box: the text, or the placeholder when there is none. */
  displayText: string;
  /** What prints: the trimmed text only, never the placeholder. */
  printText: string;
  sidePadding: number;
  fontSizePx: number;
}

export function backsideBoxLayout(
  box: BacksideBox,
  stageWidth: number,
  stageHeight: number,
  text: string,
  fontSizePt: number,
): BacksideBoxLayout {
  const width = box.width * stageWidth;
  const printText = text.trim();
  return {
    x: box.x * stageWidth,
    y: box.y * stageHeight,
    width,
    height: box.height * stageHeight,
    displayText: printText || backsidePlaceholder,
    printText,
    sidePadding: Math.max(width * 0.08, 18),
    fontSizePx: Math.max((fontSizePt * 96) / 72, 12),
  };
}

/** The box grown downwards (upwards at the stage's foot) to hold text this many stage pixels high. */
export function backsideBoxHolding(box: BacksideBox, textHeight: number, stageHeight: number): BacksideBox {
  if (!(stageHeight > 0)) return box;
  const height = Math.min(Math.max(box.height, textHeight / stageHeight), 1);
  return { ...box, height, y: Math.min(box.y, 1 - height) };
}

export const backsideTextTooLong = "The text does not fit its box: make the box larger, the font smaller or the text shorter. Print waits until it fits.";

export type BacksideCorner = "top-left" | "top-right" | "bottom-right" | "bottom-left";

/**
 * The box a dragged corner handle gives, as fractions of the stage: the opposite corner
 * stays put and the handle keeps its side, so a handle dragged past the opposite corner
 * gives the minimum box there, never a box turned inside out.
 */
export function boxFromCorner(
  corner: BacksideCorner,
  dragged: { x: number; y: number },
  opposite: { x: number; y: number },
  stageWidth: number,
  stageHeight: number,
): BacksideBox {
  const right = corner === "top-right" || corner === "bottom-right";
  const bottom = corner === "bottom-right" || corner === "bottom-left";
  const width = Math.max(right ? dragged.x - opposite.x : opposite.x - dragged.x, backsideMinBoxWidth);
  const height = Math.max(bottom ? dragged.y - opposite.y : opposite.y - dragged.y, backsideMinBoxHeight);
  const box = clampBacksideBox(
    right ? opposite.x : opposite.x - width,
    bottom ? opposite.y : opposite.y - height,
    width,
    height,
    stageWidth,
    stageHeight,
  );
  return toFractions(box, stageWidth, stageHeight);
}

export function toFractions(
  box: { x: number; y: number; width: number; height: number },
  stageWidth: number,
  stageHeight: number,
): BacksideBox {
  if (!(stageWidth > 0) || !(stageHeight > 0)) return initialBacksideBox;
  return { x: box.x / stageWidth, y: box.y / stageHeight, width: box.width / stageWidth, height: box.height / stageHeight };
}

/** Three times the template's pixel size, never below the stage's own. */
export function backsidePixelRatio(imageWidth: number, stageWidth: number): number {
  if (!(stageWidth > 0)) return 1;
  return Math.max((imageWidth / stageWidth) * 3, 1);
}

/** The size line of the page; a template without its own size shows the size it prints at. */
export function chequeSizeLine(chequeWidthMm: number, chequeHeightMm: number): string {
  return `Current cheque size: ${chequeWidthMm.toFixed(1)} x ${chequeHeightMm.toFixed(1)} mm`;
}
