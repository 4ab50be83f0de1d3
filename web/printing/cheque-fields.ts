// What each printed field of a cheque shows and where its text goes inside the field.
// The page-element face and the canvas raster both draw from `chequeFieldDrawings`, so
// the two never disagree about positions, sizes or crossing bars.
import type { ChequeTemplate } from "../app/common/records.ts";
import { applyCaseMode } from "./case-mode.ts";
import type { GeometryTemplate } from "./cheque-geometry.ts";
import { noCrossing } from "./crossing-options.ts";
import { formatDateAs } from "../app/common/dates.ts";
import { fieldFontSize, payeeLines } from "./field-lines.ts";
import { measureTextWidth, ptToPx, type TextMeasure } from "./line-fit.ts";

export const chequeTextColour = "#07152d";
export const crossingBarColour = "#111111";

const fieldMarginPx = 10;
const minTextTopPx = 6;
const shrinkFloor = 0.5;
const barOverhangPx = 6;

/** The texts of one cheque; a generated cheque has this shape. */
export interface ChequeTexts {
  id: string;
  payee: string;
  date: string;
  amount: string;
  amountWordsLine1: string;
  amountWordsLine2: string;
  crossing: string;
  memo: string;
}

/** Per cheque: false hides that field on that cheque only; a missing entry means shown. */
export type FieldVisibility = Readonly<Record<string, boolean>>;

export type DrawingTemplate = GeometryTemplate & Pick<ChequeTemplate, "name" | "imageUrl" | "fontSize" | "fields">;

export interface FieldTextBox {
  fontSize: number;
  x: number;
  y: number;
  width: number;
}

export interface CrossingBars {
  left: number;
  width: number;
  thickness: number;
  bottomTop: number;
}

/** One visible field, ready to draw; every length is in template-image pixels. */
export interface FieldDrawing {
  key: string;
  left: number;
  top: number;
  width: number;
  height: number;
  text: string;
  box: FieldTextBox;
  drawingFontSize: number;
  bars: CrossingBars | null;
}

/**
 * The text is centred vertically for its full size, raised by one pixel and kept at least
 * 6 pixels below the field's top. `scale` maps template-image pixels to the caller's.
 */
export function fieldTextBox(fontSizePt: number, fieldHeight: number, fieldWidth: number, scale: number): FieldTextBox {
  const fontSize = ptToPx(fontSizePt) * scale;
  const x = fieldMarginPx * scale;
  return {
    fontSize,
    x,
    y: Math.max((fieldHeight - fontSize) / 2 - scale, minTextTopPx * scale),
    width: Math.max(fieldWidth - 2 * x, 1),
  };
}

/** One proportional shrink, never below half the size; a text needing more overflows. */
export function fitFontSize(text: string, maxWidth: number, fontSizePx: number, measure: TextMeasure = measureTextWidth) {
  const trimmed = text.trim();
  if (trimmed === "" || maxWidth <= 0) return fontSizePx;
  const measured = measure(trimmed, fontSizePx);
  if (measured <= maxWidth) return fontSizePx;
  return Math.max((fontSizePx * maxWidth) / measured, fontSizePx * shrinkFloor);
}

export function chequeFieldTexts(template: DrawingTemplate, cheque: ChequeTexts): Record<string, string> {
  const payee = payeeLines(cheque.payee, template.fields, template.imageWidth, template.fontSize);
  return {
    payee: payee.line1,
    payee_line_2: payee.line2,
    date: cheque.date,
    amount_numbers: cheque.amount,
    amount_words_line_1: cheque.amountWordsLine1,
    amount_words_line_2: cheque.amountWordsLine2,
    crossing: cheque.crossing === noCrossing ? "" : cheque.crossing,
    memo: cheque.memo,
  };
}

/** payee_line_2 follows payee unless it has an entry of its own. */
export function isFieldHidden(visibility: FieldVisibility | null | undefined, key: string): boolean {
  if (!visibility) return false;
  if (key === "payee_line_2" && !(key in visibility)) return visibility.payee === false;
  return visibility[key] === false;
}

export interface DrawingMeasure {
  /** Measures for the shrink and for the crossing bars. */
  measure: TextMeasure;
  /** The canvas measures the crossing at the size it draws; the page elements at the unshrunk size. */
  barsAtDrawingSize: boolean;
}

export function chequeFieldDrawings(
  template: DrawingTemplate,
  cheque: ChequeTexts,
  visibility: FieldVisibility | null | undefined,
  { measure, barsAtDrawingSize }: DrawingMeasure = { measure: measureTextWidth, barsAtDrawingSize: false },
): FieldDrawing[] {
  const texts = chequeFieldTexts(template, cheque);
  return template.fields
    .filter((field) => field.visible === true)
    .map((field) => {
      const left = field.x * template.imageWidth;
      const top = field.y * template.imageHeight;
      const width = field.width * template.imageWidth;
      const height = field.height * template.imageHeight;
      let text = isFieldHidden(visibility, field.key) ? " " : texts[field.key] || " ";
      if (field.key === "date") text = formatDateAs(text, field.dateFormat);
      text = applyCaseMode(text, field.caseMode);
      const box = fieldTextBox(fieldFontSize(field, template.fontSize), height, width, 1);
      const drawingFontSize = fitFontSize(text, box.width, box.fontSize, measure);
      let bars: CrossingBars | null = null;
      if (field.key === "crossing" && text.trim() !== "") {
        const thickness = Math.max(Math.min(height * 0.12, 8), 3);
        const barLeft = Math.max(box.x - barOverhangPx, 0);
        const textWidth = measure(text, barsAtDrawingSize ? drawingFontSize : box.fontSize);
        const barWidth = Math.min(textWidth + 2 * barOverhangPx, Math.max(width - barLeft, 0));
        if (barWidth > 0) bars = { left: barLeft, width: barWidth, thickness, bottomTop: Math.max(height - thickness, 0) };
      }
      return { key: field.key, left, top, width, height, text, box, drawingFontSize, bars };
    });
}
