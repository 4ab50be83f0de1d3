import { describe, expect, it } from "vitest";
import {
  applyTemplateOverride,
  defaultTemplateFields,
  mergeOverrideFields,
  mergeTemplateFields,
} from "./template-model.ts";
import { templateFieldKeys, type ChequeTemplate, type TemplateField } from "../app/common/records.ts";
import { chequeFieldDrawings } from "../printing/cheque-fields.ts";

const box = (key: string, changes: Partial<TemplateField> = {}): TemplateField => ({
  key,
  label: `stored ${key}`,
  x: 0.5,
  y: 0.5,
  width: 0.2,
  height: 0.05,
  visible: true,
  ...changes,
});

const keysOf = (fields: TemplateField[]) => fields.map((field) => field.key);
const find = (fields: TemplateField[], key: string) => fields.find((field) => field.key === key)!;

describe("defaultTemplateFields", () => {
  it("gives the eight boxes in printing order, only the second payee line hidden", () => {
    const fields = defaultTemplateFields();
    expect(keysOf(fields)).toEqual([...templateFieldKeys]);
    expect(fields.filter((field) => !field.visible).map((field) => field.key)).toEqual(["payee_line_2"]);
    expect(find(fields, "amount_numbers")).toEqual({
      key: "amount_numbers",
      label: "Amount (numbers)",
      x: 0.78,
      y: 0.25,
      width: 0.18,
      height: 0.15,
      visible: true,
    });
  });

  // Size 18 is 24 image pixels; ink is taken from 0.2 of the size below the line's top
  // (capitals) to 1.2 (descenders). The crossing's text keeps its full size between its
  // bars, and no shown box overlaps another.
  it("holds the creator's default size in every box of a 560 x 240 leaf image", () => {
    const template = { name: "Leaf", imageUrl: "", imageWidth: 560, imageHeight: 240, fontSize: 18, fields: defaultTemplateFields() };
    const cheque = { id: "c", payee: "Jiya Gupta", date: "18/12/2026", amount: "12,345.67", amountWordsLine1: "Twelve Thousand", amountWordsLine2: "Only", crossing: "A/C Payee", memo: "Rent July" };
    const measureInk = (_: string, size: number) => ({ top: 0.2 * size, bottom: 1.2 * size });
    const drawings = chequeFieldDrawings(template, cheque, null, { measure: (text, size) => text.length * size * 0.3, measureInk });
    for (const drawing of drawings) {
      const inkBottom = drawing.box.y + 1.2 * drawing.drawingFontSize;
      expect(inkBottom, drawing.key).toBeLessThanOrEqual(drawing.height - (drawing.bars ? drawing.bars.thickness : 0));
    }
    const crossing = drawings.find((drawing) => drawing.key === "crossing")!;
    expect(crossing.bars).not.toBeNull();
    expect(crossing.drawingFontSize).toBe(24);
    const shown = defaultTemplateFields().filter((field) => field.visible);
    for (const [index, a] of shown.entries()) {
      for (const b of shown.slice(index + 1)) {
        const apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        expect(apart, `${a.key} and ${b.key}`).toBe(true);
      }
    }
  });

  it("hands out a fresh list that callers may change", () => {
    const first = defaultTemplateFields();
    first[0].x = 0.9;
    first.pop();
    const second = defaultTemplateFields();
    expect(second).toHaveLength(8);
    expect(second[0].x).toBe(0.18);
  });
});

describe("mergeTemplateFields", () => {
  it.each([
    ["absent", undefined],
    ["null", null],
    ["empty", []],
    ["not a list", { payee: box("payee") }],
    ["a list of no boxes", [null, 7, "date"]],
  ])("gives the defaults for a stored list that is %s", (_, stored) => {
    expect(mergeTemplateFields(stored as unknown as TemplateField[])).toEqual(defaultTemplateFields());
  });

  it("keeps what was stored for a known box but not its label, and hides boxes never stored", () => {
    const stored = [box("payee", { x: 0.3, visible: false, fontSize: 14, caseMode: "upper" })];
    const merged = mergeTemplateFields(stored);
    expect(keysOf(merged)).toEqual([...templateFieldKeys]);
    expect(find(merged, "payee")).toEqual({ ...stored[0], label: "Payee Line 1" });
    expect(find(merged, "memo")).toEqual({ ...find(defaultTemplateFields(), "memo"), visible: false });
  });

  it("uses the last of two boxes of one key and keeps unknown keys, all of them, after the eight", () => {
    const merged = mergeTemplateFields([
      box("stamp", { x: 0.1 }),
      box("date", { x: 0.2, dateFormat: "yyyy-mm-dd" }),
      box("stamp", { x: 0.3 }),
      box("date", { x: 0.4 }),
    ]);
    expect(keysOf(merged)).toEqual([...templateFieldKeys, "stamp", "stamp"]);
    expect(find(merged, "date")).toMatchObject({ x: 0.4, label: "Date" });
    expect(find(merged, "date").dateFormat).toBeUndefined();
    expect(merged.slice(8).map((field) => [field.label, field.x])).toEqual([
      ["stored stamp", 0.1],
      ["stored stamp", 0.3],
    ]);
  });

  it("skips entries that are not boxes and leaves the stored list as it was", () => {
    const stored = [null, box("memo", { y: 0.9 })] as unknown as TemplateField[];
    const snapshot = structuredClone(stored);
    const merged = mergeTemplateFields(stored);
    expect(merged).toHaveLength(8);
    expect(find(merged, "memo").y).toBe(0.9);
    expect(stored).toEqual(snapshot);
  });
});

describe("mergeOverrideFields", () => {
  const own = [box("payee", { label: "Payee" }), box("date", { label: "Date", x: 0.7 }), box("memo", { label: "Memo" })];

  it("replaces a box of the template whole, in the template's order, and appends the override's new keys", () => {
    const replacement = { key: "date", label: "Cheque date", x: 0.1, y: 0.1, width: 0.3, height: 0.1, visible: false };
    const merged = mergeOverrideFields(own, [box("stamp"), replacement]);
    expect(merged).toEqual([own[0], replacement, own[2], box("stamp")]);
    expect(find(merged, "date")).not.toHaveProperty("fontSize");
  });

  it("takes the last override box of a key, and copes with missing lists on either side", () => {
    expect(find(mergeOverrideFields(own, [box("memo", { x: 0.1 }), box("memo", { x: 0.2 })]), "memo").x).toBe(0.2);
    expect(mergeOverrideFields(own, undefined)).toEqual(own);
    expect(mergeOverrideFields(null, [box("memo")])).toEqual([box("memo")]);
  });
});

describe("applyTemplateOverride", () => {
  const template: ChequeTemplate = {
    id: "t1",
    name: "Business cheque",
    bankId: "b1",
    currency: "AED",
    decimalPlaces: 2,
    imageUrl: "http://127.0.0.1:3584/assets/t1.png",
    imageWidth: 560,
    imageHeight: 250,
    fontSize: 18,
    fields: [box("payee"), box("date")],
  };

  it("answers the template itself when there is no override", () => {
    expect(applyTemplateOverride(template, null)).toBe(template);
    expect(applyTemplateOverride(template, undefined)).toBe(template);
  });

  it("takes the override's text size and merged boxes, leaving the template untouched", () => {
    const override = { templateId: "t1", fontSize: 12, fields: [box("date", { x: 0.05 })] };
    const effective = applyTemplateOverride(template, override);
    expect(effective).toEqual({ ...template, fontSize: 12, fields: [box("payee"), box("date", { x: 0.05 })] });
    expect(template.fontSize).toBe(18);
    expect(template.fields[1].x).toBe(0.5);
  });

  it.each([undefined, null, 0, -4, Number.NaN, "12"])("keeps the template's text size over an override size of %s", (size) => {
    const override = { templateId: "t1", fontSize: size as number, fields: [] };
    expect(applyTemplateOverride(template, override).fontSize).toBe(18);
  });
});
