// What each printed field of a cheque shows and where its text goes inside the field.
// The page-element face and the canvas raster both draw from `chequeFieldDrawings`, so
// the two never disagree about positions, sizes or crossing bars.
import type { ChequeTemplate } from "../app/common/records.ts";
import { applyCaseMode } from "../app/cheque-maths/case-mode.ts";
import type { GeometryTemplate } from "./cheque-geometry.ts";
import { noCrossing } from "../app/cheque-maths/crossing-options.ts";
import { formatDateAs } from "../app/common/dates.ts";
import { fieldFontSize, payeeLines } from "../app/cheque-maths/field-lines.ts";
import { measureTextInk, measureTextWidth, ptToPx, type InkMeasure, type TextMeasure } from "../app/cheque-maths/line-fit.ts";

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

/** The crossing's bars, and the size and line top that keep its text's ink clear between them. */
export interface CrossingLayout {
  bars: CrossingBars | null;
  fontSize: number;
  y: number;
}

/**
 * Bars along the field's top and bottom edges, and the text between them: its ink centred
 * in the room the bars leave, a clearance away from each, and shrunk when it is taller
 * than that room, so a bar never strikes through the text. A field too short for bars and
 * text keeps its text and draws no bars. Lengths are the caller's pixels (`scale` per
 * template-image pixel).
 */
export function crossingLayout(
  text: string,
  field: { width: number; height: number },
  box: FieldTextBox,
  fontSizePx: number,
  scale: number,
  measure: TextMeasure = measureTextWidth,
  measureInk: InkMeasure = measureTextInk,
): CrossingLayout {
  const thickness = Math.max(Math.min(field.height * 0.12, 8 * scale), 3 * scale);
  const clearance = Math.max(2 * scale, thickness / 2);
  const room = field.height - 2 * (thickness + clearance);
  if (room <= 0) return { bars: null, fontSize: fontSizePx, y: box.y };
  let fontSize = fontSizePx;
  let ink = measureInk(text, fontSize);
  if (ink.bottom - ink.top > room) {
    fontSize = (fontSize * room) / (ink.bottom - ink.top);
    ink = measureInk(text, fontSize);
  }
  const y = thickness + clearance + (room - (ink.bottom - ink.top)) / 2 - ink.top;
  const left = Math.max(box.x - barOverhangPx * scale, 0);
  const width = Math.min(measure(text, fontSize) + 2 * barOverhangPx * scale, Math.max(field.width - left, 0));
  const bars = width > 0 ? { left, width, thickness, bottomTop: Math.max(field.height - thickness, 0) } : null;
  return { bars, fontSize, y };
}

/** One proportional shrink, never below half the size; a text needing more overflows. */
export function fitFontSize(text: string, maxWidth: number, fontSizePx: number, measure: TextMeasure = measureTextWidth) {
  const trimmed = text.trim();
  if (trimmed === "" || maxWidth <= 0) return fontSizePx;
  const measured = measure(trimmed, fontSizePx);
  if (measured <= maxWidth) return fontSizePx;
  return Math.max((fontSizePx * maxWidth) / measured, fontSizePx * shrinkFloor);
}

// Capitals, a descender and a crossing's own letters: the tallest ink a field prints.
const tallestSample = "A/C Payee Jgjy";

/**
 * The visible fields whose box is too short for their text size: the text's
 * ink would run out of the box, or, in the crossing's, would have to shrink to clear its bars.
 */
export function fieldsTooShort(
  template: Pick<DrawingTemplate, "imageWidth" | "imageHeight" | "fontSize" | "fields">,
  measureInk: InkMeasure = measureTextInk,
): ChequeTemplate["fields"] {
  return template.fields
    .filter((field) => field.visible === true)
    .filter((field) => {
      const width = field.width * template.imageWidth;
      const height = field.height * template.imageHeight;
      const box = fieldTextBox(fieldFontSize(field, template.fontSize), height, width, 1);
      if (field.key === "crossing") {
        const crossing = crossingLayout(tallestSample, { width, height }, box, box.fontSize, 1, undefined, measureInk);
        return crossing.bars === null || crossing.fontSize < box.fontSize;
      }
      return box.y + measureInk(tallestSample, box.fontSize).bottom > height;
    });
}

/** What a size warning says beside the size, or nothing when every box holds its text. */
export function tooShortNote(fields: readonly { key: string; label?: string }[]): string | null {
  return fields.length === 0 ? null : `Too large for its box: ${fields.map((field) => field.label || field.key).join(", ")}`;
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
  /** Measures the crossing text's ink, which its bars keep clear of. */
  measureInk: InkMeasure;
}

export function chequeFieldDrawings(
  template: DrawingTemplate,
  cheque: ChequeTexts,
  visibility: FieldVisibility | null | undefined,
  { measure, measureInk }: DrawingMeasure = { measure: measureTextWidth, measureInk: measureTextInk },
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
      let box = fieldTextBox(fieldFontSize(field, template.fontSize), height, width, 1);
      let drawingFontSize = fitFontSize(text, box.width, box.fontSize, measure);
      let bars: CrossingBars | null = null;
      if (field.key === "crossing" && text.trim() !== "") {
        const crossing = crossingLayout(text, { width, height }, box, drawingFontSize, 1, measure, measureInk);
        bars = crossing.bars;
        drawingFontSize = crossing.fontSize;
        box = { ...box, y: crossing.y };
      }
      return { key: field.key, left, top, width, height, text, box, drawingFontSize, bars };
    });
}
