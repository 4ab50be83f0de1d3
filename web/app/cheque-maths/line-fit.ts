export const pointsPerInch = 72;
export const cssPixelsPerInch = 96;
export const chequeFontFamily = "Space Grotesk Variable";
export const chequeFontWeight = 700;

/** Inner margin, in pixels, on each side of a printed field. */
const fieldPadding = 10;

export function ptToPx(pt: number): number {
  return (pt * cssPixelsPerInch) / pointsPerInch;
}

/**
 * The size, in points on paper, of a text whose template size is `size`: template sizes
 * are points of the template image, whose `imageWidth` pixels span `chequeWidthMm`.
 */
export function printedPointSize(size: number, imageWidth: number, chequeWidthMm: number): number {
  if (!(imageWidth > 0) || !(chequeWidthMm > 0)) return size;
  return (ptToPx(size) * (chequeWidthMm / imageWidth) * pointsPerInch) / 25.4;
}

/** The CSS font shorthand of printed cheque text at a pixel size. */
export function chequeFont(fontSizePx: number): string {
  return `${chequeFontWeight} ${fontSizePx}px "${chequeFontFamily}"`;
}

/** Width in pixels of a text at a font size in pixels. */
export type TextMeasure = (text: string, fontSizePx: number) => number;

type Measurer = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
let measurer: Measurer | null | undefined;

function textMeasurer(): Measurer | null {
  if (measurer === undefined) {
    try {
      measurer =
        typeof OffscreenCanvas !== "undefined"
          ? new OffscreenCanvas(1, 1).getContext("2d")
          : typeof document !== "undefined"
            ? document.createElement("canvas").getContext("2d")
            : null;
    } catch {
      measurer = null;
    }
  }
  return measurer;
}

/**
 * Advance width of the text in the cheque font. Without a display measurer it falls back to
 * an estimate of 0.58 × size per character. The font must have loaded (`document.fonts`)
 * for the measure to be exact.
 */
export const measureTextWidth: TextMeasure = (text, fontSizePx) => {
  const context = textMeasurer();
  if (!context) return text.length * fontSizePx * 0.58;
  context.font = chequeFont(fontSizePx);
  return context.measureText(text).width;
};

/** Where a text's ink runs, in pixels below the top of its line (the canvas's "top" baseline). */
export type InkMeasure = (text: string, fontSizePx: number) => { top: number; bottom: number };

/**
 * The ink of the text in the cheque font, from the canvas's glyph bounds. Without a
 * display measurer it assumes the whole line, from its top to a descender below it.
 */
export const measureTextInk: InkMeasure = (text, fontSizePx) => {
  const context = textMeasurer();
  if (!context) return { top: 0, bottom: 1.2 * fontSizePx };
  context.font = chequeFont(fontSizePx);
  const baseline = context.textBaseline;
  context.textBaseline = "top";
  const metrics = context.measureText(text);
  context.textBaseline = baseline;
  if (!Number.isFinite(metrics.actualBoundingBoxAscent) || !Number.isFinite(metrics.actualBoundingBoxDescent)) {
    return { top: 0, bottom: 1.2 * fontSizePx };
  }
  return { top: -metrics.actualBoundingBoxAscent, bottom: metrics.actualBoundingBoxDescent };
};

export interface TwoLines {
  line1: string;
  line2: string;
}

/** One way of breaking a text between two lines, with how well each line fills its room. */
export interface SplitCandidate extends TwoLines {
  line1WidthUsed: number;
  line2WidthUsed: number;
  line1Underfill: number;
  line2Underfill: number;
  line1Overflow: number;
  line2Overflow: number;
}

interface ScoredCandidate extends SplitCandidate {
  fill1: number;
  fill2: number;
}

const byFit = (a: ScoredCandidate, b: ScoredCandidate): number =>
  b.fill1 - a.fill1 ||
  Math.abs(a.fill1 - a.fill2) - Math.abs(b.fill1 - b.fill2) ||
  b.line1WidthUsed - a.line1WidthUsed ||
  a.line1Underfill + a.line2Underfill - (b.line1Underfill + b.line2Underfill);

const byLeastOverflow = (a: ScoredCandidate, b: ScoredCandidate): number =>
  (a.line1Overflow === 0 && b.line1Overflow === 0 ? b.fill1 - a.fill1 : 0) ||
  a.line1Overflow + a.line2Overflow - (b.line1Overflow + b.line2Overflow) ||
  Math.max(a.line1Overflow, a.line2Overflow) - Math.max(b.line1Overflow, b.line2Overflow) ||
  Math.abs(a.fill1 - a.fill2) - Math.abs(b.fill1 - b.fill2) ||
  b.line1WidthUsed - a.line1WidthUsed;

// First best wins ties, so the split with fewer words on line 1 is kept.
function best(candidates: ScoredCandidate[], compare: (a: ScoredCandidate, b: ScoredCandidate) => number) {
  return candidates.reduce((kept, candidate) => (compare(candidate, kept) < 0 ? candidate : kept));
}

/**
 * Breaks a text over two printed fields whose widths are in template-image pixels and font
 * sizes in points. A text that fits on line 1 stays there; one that fits on two lines puts
 * as many words on line 1 as fit while line 2 still fits; one that fits nowhere is broken
 * where it overflows least. Without a line-2 field (width 0) everything goes on line 1.
 * Words are split at single spaces and the lines are returned exactly as built.
 */
export function splitTwoLines(
  text: string,
  line1Width: number,
  line2Width: number | null | undefined,
  line1FontSizePt: number,
  line2FontSizePt: number,
  measure: TextMeasure = measureTextWidth,
): TwoLines {
  const whole = { line1: text, line2: "" };
  if (!line2Width) return whole;
  const f1 = ptToPx(line1FontSizePt);
  const f2 = ptToPx(line2FontSizePt);
  const room1 = Math.max(line1Width - 2 * fieldPadding, 1);
  const room2 = Math.max(line2Width - 2 * fieldPadding, 1);
  if (measure(text, f1) <= room1) return whole;

  const words = text.split(" ");
  const candidates: ScoredCandidate[] = [];
  for (let k = 1; k < words.length; k += 1) {
    const line1 = words.slice(0, k).join(" ");
    const line2 = words.slice(k).join(" ");
    const line1WidthUsed = measure(line1, f1);
    const line2WidthUsed = measure(line2, f2);
    candidates.push({
      line1,
      line2,
      line1WidthUsed,
      line2WidthUsed,
      line1Underfill: Math.max(room1 - line1WidthUsed, 0),
      line2Underfill: Math.max(room2 - line2WidthUsed, 0),
      line1Overflow: Math.max(line1WidthUsed - room1, 0),
      line2Overflow: Math.max(line2WidthUsed - room2, 0),
      fill1: line1WidthUsed / room1,
      fill2: line2WidthUsed / room2,
    });
  }
  if (candidates.length === 0) return whole;

  const fitting = candidates.filter((c) => c.line1Overflow === 0 && c.line2Overflow === 0);
  const chosen = fitting.length > 0 ? best(fitting, byFit) : best(candidates, byLeastOverflow);
  return { line1: chosen.line1, line2: chosen.line2 };
}
