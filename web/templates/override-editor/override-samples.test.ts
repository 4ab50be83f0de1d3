import { describe, expect, it } from "vitest";
import { defaultTemplateFields, mergeTemplateFields } from "../template-model.ts";
import { type TemplateField } from "../../app/common/records.ts";
import { boxText, fieldRows, overrideSampleTexts } from "./override-samples.ts";

// Every character 10 pixels wide at any size: line breaks follow from box widths alone.
const tenPerCharacter = (text: string) => text.length * 10;

const withBox = (key: string, changes: Partial<TemplateField>) =>
  defaultTemplateFields().map((field) => (field.key === key ? { ...field, ...changes } : field));

const settings = (fields: TemplateField[]) => ({ fields, fontSize: 18, currency: "", decimalPlaces: 2, imageWidth: 560 });

describe("side-panel rows", () => {
  it("puts the second lines in the rows of their first lines and keeps other boxes alone", () => {
    const fields = [...defaultTemplateFields(), { key: "stamp", label: "Stamp", x: 0, y: 0, width: 0.1, height: 0.1, visible: true }];
    expect(fieldRows(fields)).toEqual([
      { key: "payee", title: "Payee", keys: ["payee", "payee_line_2"] },
      { key: "amount_words_line_1", title: "Amount in words", keys: ["amount_words_line_1", "amount_words_line_2"] },
      { key: "amount_numbers", title: "Amount (numbers)", keys: ["amount_numbers"] },
      { key: "date", title: "Date", keys: ["date"] },
      { key: "crossing", title: "Crossing", keys: ["crossing"] },
      { key: "memo", title: "Memo", keys: ["memo"] },
      { key: "stamp", title: "Stamp", keys: ["stamp"] },
    ]);
  });
});

describe("sample texts", () => {
  it("uses the short payee while the second line is hidden, and AED words when no currency is set", () => {
    const texts = overrideSampleTexts(settings(defaultTemplateFields()), tenPerCharacter);
    expect([texts.payee, texts.payee_line_2]).toEqual(["Payee Name", ""]);
    expect(`${texts.amount_words_line_1} ${texts.amount_words_line_2}`.trim()).toMatch(/^Five Hundred Fifty.* Dirhams .*Fils Only$/);
    expect(texts).toMatchObject({ amount_numbers: "555,555.55", date: "24/04/2026", crossing: "A/C Payee", memo: "Invoice 1024" });
  });

  it("splits the long company name over both payee lines once the second is shown", () => {
    const texts = overrideSampleTexts(settings(withBox("payee_line_2", { visible: true })), tenPerCharacter);
    expect(texts.payee_line_2).not.toBe("");
    expect(`${texts.payee} ${texts.payee_line_2}`).toBe("Orlenmark General Trading and Contracting Company LLC");
  });

  it("keeps the words on line 1 when the first amount line is hidden", () => {
    const texts = overrideSampleTexts(settings(withBox("amount_words_line_1", { visible: false })), tenPerCharacter);
    expect(texts.amount_words_line_2).toBe("");
    expect(texts.amount_words_line_1).toMatch(/Only$/);
  });

  it.each([
    [{ key: "date", dateFormat: "yyyy-mm-dd" }, "2026-04-24"],
    [{ key: "date", caseMode: "upper" }, "24/04/2026"],
    [{ key: "memo", caseMode: "upper" }, "INVOICE 1024"],
    [{ key: "crossing", caseMode: "lower" }, "a/c payee"],
    [{ key: "stamp" }, ""],
  ])("a box %j draws %j", (box, expected) => {
    const field = { ...mergeTemplateFields([])[0]!, ...box } as TemplateField;
    const texts = overrideSampleTexts(settings(defaultTemplateFields()), tenPerCharacter);
    expect(boxText(field, texts)).toBe(expected);
  });
});
