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

/** The box spanned by a dragged corner and the corner opposite it, as fractions of the stage. */
export function boxFromCorners(
  dragged: { x: number; y: number },
  opposite: { x: number; y: number },
  stageWidth: number,
  stageHeight: number,
): BacksideBox {
  const box = clampBacksideBox(
    Math.min(dragged.x, opposite.x),
    Math.min(dragged.y, opposite.y),
    Math.abs(dragged.x - opposite.x),
    Math.abs(dragged.y - opposite.y),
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
