import { describe, expect, it } from "vitest";
import type { TemplateField } from "../app/common/records.ts";
import {
  chequeFieldDrawings,
  chequeFieldTexts,
  fieldTextBox,
  fieldsTooShort,
  fitFontSize,
  isFieldHidden,
  type ChequeTexts,
  type DrawingTemplate,
} from "./cheque-fields.ts";
import type { InkMeasure, TextMeasure } from "../app/cheque-maths/line-fit.ts";

// Half the font size per character keeps every expected width easy to read.
const measure: TextMeasure = (text, size) => text.length * size * 0.5;
// Ink from 0.2 of the size below the line's top (cap height) to 0.95 (descenders).
const measureInk: InkMeasure = (_, size) => ({ top: 0.2 * size, bottom: 0.95 * size });

const field = (key: string, x: number, y: number, width: number, height: number, extra: Partial<TemplateField> = {}): TemplateField => ({
  key,
  label: key,
  x,
  y,
  width,
  height,
  visible: true,
  ...extra,
});

const template: DrawingTemplate = {
  name: "Test bank",
  imageUrl: "cheque.png",
  imageWidth: 1000,
  imageHeight: 400,
  fontSize: 12,
  fields: [
    field("date", 0.7, 0.1, 0.2, 0.1, { dateFormat: "yyyy-mm-dd" }),
    field("payee", 0.1, 0.2, 0.5, 0.1, { caseMode: "upper" }),
    field("payee_line_2", 0.1, 0.3, 0.5, 0.1, { visible: false }),
    field("amount_numbers", 0.75, 0.25, 0.2, 0.1, { fontSize: 15 }),
    field("amount_words_line_1", 0.1, 0.4, 0.6, 0.1),
    field("amount_words_line_2", 0.1, 0.5, 0.6, 0.1),
    field("crossing", 0.05, 0.05, 0.2, 0.1),
    field("memo", 0.1, 0.6, 0.3, 0.1, { visible: false }),
  ],
};

const cheque: ChequeTexts = {
  id: "repeat-0",
  payee: "  Nadia   Haddad ",
  date: "05/03/2026",
  amount: "1,250.00",
  amountWordsLine1: "One Thousand Two Hundred",
  amountWordsLine2: "Fifty Only",
  crossing: "A/C Payee",
  memo: "Rent",
};

const drawingOf = (drawings: ReturnType<typeof chequeFieldDrawings>, key: string) => drawings.find((d) => d.key === key)!;
const pageElements = { measure, measureInk };

describe("boxes too short for their text size", () => {
  const leaf = (fields: TemplateField[], fontSize = 18) => ({ imageWidth: 560, imageHeight: 240, fontSize, fields });
  it.each([
    ["a roomy box holds its text", [field("memo", 0.1, 0.7, 0.35, 0.15)], 18, []],
    ["a box lower than its text's line", [field("memo", 0.1, 0.7, 0.35, 0.08)], 18, ["memo"]],
    ["a box too low for its own size", [field("memo", 0.1, 0.7, 0.35, 0.15, { fontSize: 30 })], 18, ["memo"]],
    ["a hidden box says nothing", [field("memo", 0.1, 0.7, 0.35, 0.08, { visible: false })], 18, []],
    ["a crossing that holds its text between its bars", [field("crossing", 0.1, 0.04, 0.3, 0.17)], 18, []],
    ["a crossing whose text would shrink to clear its bars", [field("crossing", 0.1, 0.04, 0.3, 0.08)], 18, ["crossing"]],
    ["the same crossing at a smaller size", [field("crossing", 0.1, 0.04, 0.3, 0.08)], 8, []],
  ] as const)("%s", (_, fields, size, short) => {
    expect(fieldsTooShort(leaf([...fields], size), measureInk).map((found) => found.key)).toEqual(short);
  });
});

describe("field text box", () => {
  it.each([
    ["centred, raised one pixel", [12, 40, 500, 1], { fontSize: 16, x: 10, y: 11, width: 480 }],
    ["never above 6 px", [12, 20, 500, 1], { fontSize: 16, x: 10, y: 6, width: 480 }],
    ["scaled stage", [12, 40, 500, 2], { fontSize: 32, x: 20, y: 12, width: 460 }],
    ["narrow field keeps 1 px of room", [12, 40, 15, 1], { fontSize: 16, x: 10, y: 11, width: 1 }],
    ["large text in a short field", [30, 30, 200, 1], { fontSize: 40, x: 10, y: 6, width: 180 }],
  ] as const)("%s", (_, [pt, height, width, scale], expected) => {
    expect(fieldTextBox(pt, height, width, scale)).toEqual(expected);
  });
});

describe("shrink to fit", () => {
  it.each([
    ["fits", "abcd", 100, 10],
    ["exactly fits", "abcd", 20, 10],
    ["one and a half times too wide", "abcdef", 20, 10 * (20 / 30)],
    ["three times too wide stops at half", "abcdef", 10, 5],
    ["blank text", "   ", 1, 10],
    ["no room", "abcdef", 0, 10],
    ["spaces around are not measured", "   ab   ", 10, 10],
  ])("%s", (_, text, room, expected) => {
    expect(fitFontSize(text, room, 10, measure)).toBeCloseTo(expected, 9);
  });
});

describe("field texts and hiding", () => {
  it("fills each key from the cheque, payee lines from the template's payee fields", () => {
    expect(chequeFieldTexts(template, cheque)).toEqual({
      payee: "Nadia Haddad",
      payee_line_2: "",
      date: "05/03/2026",
      amount_numbers: "1,250.00",
      amount_words_line_1: "One Thousand Two Hundred",
      amount_words_line_2: "Fifty Only",
      crossing: "A/C Payee",
      memo: "Rent",
    });
    expect(chequeFieldTexts(template, { ...cheque, crossing: "no_crossing" }).crossing).toBe("");
  });

  it.each([
    ["no map", undefined, "payee", false],
    ["missing entry shows", {}, "memo", false],
    ["false hides", { memo: false }, "memo", true],
    ["true shows", { memo: true }, "memo", false],
    ["second payee line follows the first", { payee: false }, "payee_line_2", true],
    ["its own entry wins", { payee: false, payee_line_2: true }, "payee_line_2", false],
    ["the first line does not follow the second", { payee_line_2: false }, "payee", false],
  ])("%s", (_, map, key, hidden) => {
    expect(isFieldHidden(map, key)).toBe(hidden);
  });
});

describe("field drawings", () => {
  it("places visible fields in template order at their fractions of the image", () => {
    const drawings = chequeFieldDrawings(template, cheque, null, pageElements);
    expect(drawings.map((d) => d.key)).toEqual(["date", "payee", "amount_numbers", "amount_words_line_1", "amount_words_line_2", "crossing"]);
    expect(drawingOf(drawings, "payee")).toMatchObject({
      left: 100,
      top: 80,
      width: 500,
      height: 40,
      text: "NADIA HADDAD",
      box: { fontSize: 16, x: 10, y: 11, width: 480 },
      drawingFontSize: 16,
    });
    expect(drawingOf(drawings, "amount_numbers").box.fontSize).toBe(20);
  });

  it.each([
    ["formats the date in the field's format", "05/03/2026", "2026-03-05"],
    ["leaves a date that does not parse as typed", "31/02/2026", "31/02/2026"],
    ["prints a blank for an empty date", "", " "],
  ])("%s", (_, date, printed) => {
    expect(drawingOf(chequeFieldDrawings(template, { ...cheque, date }, null, pageElements), "date").text).toBe(printed);
  });

  it("prints a single space in a field hidden on this cheque and keeps its place", () => {
    const shown = drawingOf(chequeFieldDrawings(template, cheque, null, pageElements), "amount_numbers");
    const hidden = drawingOf(chequeFieldDrawings(template, cheque, { amount_numbers: false }, pageElements), "amount_numbers");
    expect(hidden.text).toBe(" ");
    expect({ ...hidden, text: shown.text }).toEqual(shown);
  });

  it("shrinks an over-long text but keeps the position of its full size", () => {
    const long = { ...cheque, amountWordsLine1: "x".repeat(200) };
    const words = drawingOf(chequeFieldDrawings(template, long, null, pageElements), "amount_words_line_1");
    expect(words.box).toEqual({ fontSize: 16, x: 10, y: 11, width: 580 });
    expect(words.drawingFontSize).toBe(8);
  });

  it.each([
    ["no crossing: no text, no bars", "no_crossing", 0.2, " ", null],
    ["blank crossing: no bars", "   ", 0.2, " ".repeat(3), null],
    ["bars 12 px longer than the text", "A/C Payee", 0.2, "A/C Payee", { left: 4, width: 84, thickness: 4.8, bottomTop: 35.2 }],
    ["bars clipped to the field less 4 px", "Non Negotiable", 0.06, "Non Negotiable", { left: 4, width: 56, thickness: 4.8, bottomTop: 35.2 }],
  ])("%s", (_, crossing, width, text, bars) => {
    const narrow = { ...template, fields: [field("crossing", 0.05, 0.05, width, 0.1)] };
    const [drawing] = chequeFieldDrawings(narrow, { ...cheque, crossing }, null, pageElements);
    expect(drawing.text).toBe(text);
    if (bars === null) expect(drawing.bars).toBeNull();
    else {
      expect(drawing.bars!.left).toBe(bars.left);
      expect(drawing.bars!.width).toBeCloseTo(bars.width, 9);
      expect(drawing.bars!.thickness).toBeCloseTo(bars.thickness, 9);
      expect(drawing.bars!.bottomTop).toBeCloseTo(bars.bottomTop, 9);
    }
  });

  it.each([
    ["thin field: 3 px floor", 0.05, 3],
    ["tall field: 8 px ceiling", 0.3, 8],
  ])("bar thickness, %s", (_, height, thickness) => {
    const [drawing] = chequeFieldDrawings({ ...template, fields: [field("crossing", 0, 0, 0.5, height)] }, cheque, null, pageElements);
    expect(drawing.bars!.thickness).toBe(thickness);
  });

  // Field heights in image pixels (of 400) and template sizes, from roomy to cramped: the
  // text's ink always lies between the bars, at least 2 px clear of each.
  it.each([
    [80, 12],
    [40, 12],
    [30, 12],
    [20.5, 12],
    [20.5, 24],
    [14, 12],
  ])("a %d px crossing field at size %d keeps its text's ink clear of both bars", (heightPx, size) => {
    const crossingField = field("crossing", 0, 0, 0.5, heightPx / 400, { fontSize: size });
    const [drawing] = chequeFieldDrawings({ ...template, fields: [crossingField] }, cheque, null, pageElements);
    const ink = measureInk(drawing.text, drawing.drawingFontSize);
    const inkTop = drawing.box.y + ink.top;
    const inkBottom = drawing.box.y + ink.bottom;
    expect(drawing.bars).not.toBeNull();
    expect(inkTop).toBeGreaterThanOrEqual(drawing.bars!.thickness + 2 - 1e-9);
    expect(inkBottom).toBeLessThanOrEqual(drawing.bars!.bottomTop - 2 + 1e-9);
    // Centred between the bars.
    expect(inkTop - drawing.bars!.thickness).toBeCloseTo(drawing.bars!.bottomTop - inkBottom, 9);
  });

  it("keeps the full size where the text fits between the bars, and draws no bars in a field too short for both", () => {
    const roomy = chequeFieldDrawings({ ...template, fields: [field("crossing", 0, 0, 0.5, 0.2)] }, cheque, null, pageElements)[0];
    expect(roomy.drawingFontSize).toBe(16);
    const cramped = chequeFieldDrawings({ ...template, fields: [field("crossing", 0, 0, 0.5, 0.02)] }, cheque, null, pageElements)[0];
    expect(cramped.bars).toBeNull();
    expect(cramped.text).toBe("A/C Payee");
  });

  it("splits a long payee over both visible payee lines", () => {
    const twoLines = {
      ...template,
      fields: [field("payee", 0.1, 0.2, 0.1, 0.1), field("payee_line_2", 0.1, 0.3, 0.5, 0.1)],
    };
    const texts = chequeFieldTexts(twoLines, { ...cheque, payee: "Nadia Haddad Trading Establishment" });
    expect(texts.payee).not.toBe("");
    expect(texts.payee_line_2).not.toBe("");
    expect(`${texts.payee} ${texts.payee_line_2}`).toBe("Nadia Haddad Trading Establishment");
  });
});
