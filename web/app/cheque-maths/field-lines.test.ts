import { describe, expect, it } from "vitest";
import { amountWordsLines, fieldFontSize, payeeLines, type LineField } from "./field-lines.ts";
import type { TextMeasure } from "./line-fit.ts";
import { parseAmount } from "./money.ts";
import { currencyByCode } from "./words.ts";

// One pixel per character at 0.75 pt; an image 100 px wide makes a field's width × 100 its pixels.
const perChar: TextMeasure = (text, px) => text.length * px;
const field = (key: string, width: number, extra: Partial<LineField> = {}): LineField => ({
  key,
  visible: true,
  width,
  ...extra,
});
const usd = currencyByCode("USD");

describe("fieldFontSize", () => {
  it.each([
    [{ fontSize: 12 }, 12],
    [{ fontSize: 0 }, 0],
    [{}, 18],
    [{ fontSize: null }, 18],
  ])("gives %j against a template size of 18 as %i", (own, expected) => {
    expect(fieldFontSize(own, 18)).toBe(expected);
  });
});

describe("amountWordsLines", () => {
  const amount = parseAmount("1,234.50", 2);
  const words = "One Thousand Two Hundred Thirty Four Dollars and Fifty Cents Only";

  it("gives empty lines for an amount that did not parse", () => {
    const fields = [field("amount_words_line_1", 1), field("amount_words_line_2", 1)];
    expect(amountWordsLines(null, usd, fields, 100, 0.75, perChar)).toEqual({ line1: "", line2: "" });
  });

  it("keeps the whole text on line 1 without a line-1 field, even when line 2 exists", () => {
    const fields = [field("amount_words_line_2", 0.4)];
    expect(amountWordsLines(amount, usd, fields, 100, 0.75, perChar)).toEqual({ line1: words, line2: "" });
  });

  it("keeps the whole text on line 1 without a line-2 field", () => {
    const fields = [field("amount_words_line_1", 0.4)];
    expect(amountWordsLines(amount, usd, fields, 100, 0.75, perChar)).toEqual({ line1: words, line2: "" });
  });

  it("splits over both fields at their widths in image pixels", () => {
    const fields = [field("amount_words_line_1", 0.5), field("amount_words_line_2", 0.6)];
    expect(amountWordsLines(amount, usd, fields, 100, 0.75, perChar)).toEqual({
      line1: "One Thousand Two Hundred",
      line2: "Thirty Four Dollars and Fifty Cents Only",
    });
  });

  it("measures each line at its own field's size, else the template's", () => {
    const sizes = new Map<string, number>();
    const recording: TextMeasure = (text, px) => {
      sizes.set(text, px);
      return text.length;
    };
    const fields = [field("amount_words_line_1", 0.5, { fontSize: 0.75 }), field("amount_words_line_2", 0.6)];
    amountWordsLines(amount, usd, fields, 100, 1.5, recording);
    expect(sizes.get("One Thousand Two Hundred")).toBe(1);
    expect(sizes.get("Thirty Four Dollars and Fifty Cents Only")).toBe(2);
  });
});

describe("payeeLines", () => {
  const payee = "  Global   Trading\tand Logistics LLC ";

  it("collapses white space and keeps one line without a visible payee_line_2", () => {
    const fields = [field("payee", 0.3), field("payee_line_2", 0.3, { visible: false })];
    expect(payeeLines(payee, fields, 100, 0.75, perChar)).toEqual({
      line1: "Global Trading and Logistics LLC",
      line2: "",
    });
  });

  it("puts the whole payee on line 2 when payee is hidden", () => {
    const fields = [field("payee", 0.3, { visible: false }), field("payee_line_2", 0.3)];
    expect(payeeLines(payee, fields, 100, 0.75, perChar)).toEqual({
      line1: "",
      line2: "Global Trading and Logistics LLC",
    });
  });

  it("splits the payee after line 1's case mode", () => {
    const fields = [field("payee", 0.4, { caseMode: "upper" }), field("payee_line_2", 0.4, { caseMode: "lower" })];
    expect(payeeLines(payee, fields, 100, 0.75, perChar)).toEqual({
      line1: "GLOBAL TRADING AND",
      line2: "LOGISTICS LLC",
    });
  });
});
