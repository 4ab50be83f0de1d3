import { applyCaseMode } from "./case-mode.ts";
import { measureTextWidth, splitTwoLines, type TextMeasure, type TwoLines } from "./line-fit.ts";
import type { ParsedAmount } from "./money.ts";
import { amountInWords, type Currency } from "./words.ts";

/** What line fitting reads of a template field; widths are fractions of the image width. */
export interface LineField {
  key: string;
  visible: boolean;
  width: number;
  fontSize?: number | null;
  caseMode?: string | null;
}

/** Points: the field's own size when it has one, else the template's. */
export function fieldFontSize(field: Pick<LineField, "fontSize">, templateFontSize: number): number {
  return typeof field.fontSize === "number" && Number.isFinite(field.fontSize) ? field.fontSize : templateFontSize;
}

/**
 * The amount in words split over the amount_words_line_1 and amount_words_line_2 fields
 * (callers pass the visible ones). Without a line-1 field the words stay unsplit on line 1.
 * An amount that did not parse gives two empty lines, so words never outlive their figures.
 */
export function amountWordsLines(
  amount: ParsedAmount | null,
  currency: Currency,
  fields: readonly LineField[],
  imageWidth: number,
  fontSizePt: number,
  measure: TextMeasure = measureTextWidth,
): TwoLines {
  if (!amount) return { line1: "", line2: "" };
  const text = amountInWords(amount, currency);
  const line1Field = fields.find((field) => field.key === "amount_words_line_1");
  if (!line1Field) return { line1: text, line2: "" };
  const line2Field = fields.find((field) => field.key === "amount_words_line_2");
  return splitTwoLines(
    text,
    line1Field.width * imageWidth,
    line2Field ? line2Field.width * imageWidth : 0,
    fieldFontSize(line1Field, fontSizePt),
    fieldFontSize(line2Field ?? line1Field, fontSizePt),
    measure,
  );
}

/** The payee, with white space collapsed, over the visible payee and payee_line_2 fields. */
export function payeeLines(
  payee: string,
  fields: readonly LineField[],
  imageWidth: number,
  fontSizePt: number,
  measure: TextMeasure = measureTextWidth,
): TwoLines {
  const text = payee.trim().replace(/\s+/g, " ");
  const line1Field = fields.find((field) => field.key === "payee" && field.visible);
  const line2Field = fields.find((field) => field.key === "payee_line_2" && field.visible);
  if (!line2Field) return { line1: text, line2: "" };
  if (!line1Field) return { line1: "", line2: text };
  return splitTwoLines(
    applyCaseMode(text, line1Field.caseMode),
    line1Field.width * imageWidth,
    line2Field.width * imageWidth,
    fieldFontSize(line1Field, fontSizePt),
    fieldFontSize(line2Field, fontSizePt),
    measure,
  );
}
