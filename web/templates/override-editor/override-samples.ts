// What the override editor shows in each box, and how its side panel groups the boxes.
import { applyCaseMode } from "../../app/cheque-maths/case-mode.ts";
import { formatDateAs } from "../../app/common/dates.ts";
import { amountWordsLines, payeeLines } from "../../app/cheque-maths/field-lines.ts";
import type { TextMeasure } from "../../app/cheque-maths/line-fit.ts";
import { measureTextWidth } from "../../app/cheque-maths/line-fit.ts";
import { parseAmount } from "../../app/cheque-maths/money.ts";
import { currencyByCode } from "../../app/cheque-maths/words.ts";
import type { TemplateField } from "../../app/common/records.ts";

export const sampleAmount = "555,555.55";
const shortPayee = "Payee Name";
// Long enough to need the second payee line.
const longPayee = "Orlenmark General Trading and Contracting Company LLC";

export interface SampleSettings {
  fields: TemplateField[];
  fontSize: number;
  currency: string | null | undefined;
  decimalPlaces: number;
  imageWidth: number;
}

/** The sample text of every key, before each box's date format and case mode. */
export function overrideSampleTexts(settings: SampleSettings, measure: TextMeasure = measureTextWidth): Record<string, string> {
  const { fields, fontSize, imageWidth } = settings;
  const secondLineShown = fields.some((field) => field.key === "payee_line_2" && field.visible === true);
  const payee = payeeLines(secondLineShown ? longPayee : shortPayee, fields, imageWidth, fontSize, measure);
  const currency = currencyByCode(settings.currency || "AED");
  const visible = fields.filter((field) => field.visible === true);
  const words = amountWordsLines(parseAmount(sampleAmount, settings.decimalPlaces), currency, visible, imageWidth, fontSize, measure);
  return {
    payee: payee.line1,
    payee_line_2: payee.line2,
    amount_numbers: sampleAmount,
    amount_words_line_1: words.line1,
    amount_words_line_2: words.line2,
    date: "24/04/2026",
    crossing: "A/C Payee",
    memo: "Invoice 1024",
  };
}

/** The text a box draws: its sample, the date in the box's format, then its case mode. */
export function boxText(field: TemplateField, samples: Readonly<Record<string, string>>): string {
  let text = samples[field.key] ?? "";
  if (field.key === "date") text = formatDateAs(text, field.dateFormat);
  return applyCaseMode(text, field.caseMode);
}

export interface FieldRow {
  // The box whose size, case mode and format the row shows.
  key: string;
  title: string;
  keys: string[];
}

const secondLines: Readonly<Record<string, string>> = { amount_words_line_2: "amount_words_line_1", payee_line_2: "payee" };
const groupTitles: Readonly<Record<string, string>> = { amount_words_line_1: "Amount in words", payee: "Payee" };

/** One row per box, except that the second lines join the rows of their first lines. */
export function fieldRows(fields: TemplateField[]): FieldRow[] {
  const present = new Set(fields.map((field) => field.key));
  return fields
    .filter((field) => !(field.key in secondLines))
    .map((field) => {
      const second = Object.keys(secondLines).find((key) => secondLines[key] === field.key && present.has(key));
      return {
        key: field.key,
        title: groupTitles[field.key] ?? field.label,
        keys: second ? [field.key, second] : [field.key],
      };
    });
}
