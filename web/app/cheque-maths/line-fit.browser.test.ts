import "@fontsource-variable/space-grotesk/wght.css";
import { beforeAll, describe, expect, it } from "vitest";
import { amountWordsLines, type LineField } from "./field-lines.ts";
import { chequeFont, chequeFontFamily, measureTextWidth, ptToPx, splitTwoLines } from "./line-fit.ts";
import { parseAmount } from "./money.ts";
import { currencyByCode } from "./words.ts";

const pt = 18;
const px = ptToPx(pt);
const width = (text: string) => measureTextWidth(text, px);

beforeAll(async () => {
  await document.fonts.load(chequeFont(px), "One Thousand");
});

describe("cheque font measuring", () => {
  it("measures with the loaded bold face, not a fallback or the estimate", () => {
    const loaded = [...document.fonts].filter(
      (face) => face.family.replace(/"/g, "") === chequeFontFamily && face.status === "loaded",
    );
    expect(loaded.length).toBeGreaterThan(0);
    const context = document.createElement("canvas").getContext("2d")!;
    context.font = `400 ${px}px "${chequeFontFamily}"`;
    const regular = context.measureText("Five Hundred Thousand").width;
    context.font = `700 ${px}px monospace`;
    const monospace = context.measureText("Five Hundred Thousand").width;
    context.font = `700 ${px}px sans-serif`;
    const sansSerif = context.measureText("Five Hundred Thousand").width;

    const bold = width("Five Hundred Thousand");
    expect(bold).toBeGreaterThan(regular);
    expect(bold).not.toBeCloseTo(monospace, 0);
    expect(bold).not.toBeCloseTo(sansSerif, 0);
    expect(bold).not.toBeCloseTo("Five Hundred Thousand".length * px * 0.58, 0);
    expect(width("WWWW")).toBeGreaterThan(2 * width("iiii"));
  });
});

describe("two-line fitting in the cheque font", () => {
  const words = "Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine Dirhams and Ninety Nine Fils Only";
  const split = words.split(" ");

  it("fills line 1 up to the last word that fits", () => {
    const firstFive = split.slice(0, 5).join(" ");
    const line1Width = width(firstFive) + 20 + 0.5;
    expect(splitTwoLines(words, line1Width, 2000, pt, pt)).toEqual({
      line1: firstFive,
      line2: split.slice(5).join(" "),
    });
  });

  it("breaks a word longer than a line where it overflows least", () => {
    const long = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    const lineWidth = width(long) + 20 - 30;
    expect(width("Enterprises")).toBeLessThan(lineWidth - 20);
    expect(splitTwoLines(`Al ${long} Enterprises`, lineWidth, lineWidth, pt, pt)).toEqual({
      line1: `Al ${long}`,
      line2: "Enterprises",
    });
    expect(splitTwoLines(long, lineWidth, lineWidth, pt, pt)).toEqual({ line1: long, line2: "" });
  });

  it("fits the amount in words to a template's default words boxes", () => {
    const imageWidth = 700;
    const sizePt = 12;
    const fields: LineField[] = [
      { key: "amount_words_line_1", visible: true, width: 0.72 },
      { key: "amount_words_line_2", visible: true, width: 0.72 },
    ];
    const room = 0.72 * imageWidth - 20;
    const measure = (text: string) => measureTextWidth(text, ptToPx(sizePt));
    const lines = amountWordsLines(parseAmount("555,555.55", 2), currencyByCode("AED"), fields, imageWidth, sizePt);

    expect(`${lines.line1} ${lines.line2}`).toBe(
      "Five Hundred Fifty Five Thousand Five Hundred Fifty Five Dirhams and Fifty Five Fils Only",
    );
    expect(lines.line2).not.toBe("");
    expect(measure(lines.line1)).toBeLessThanOrEqual(room);
    expect(measure(lines.line2)).toBeLessThanOrEqual(room);
    const nextWord = lines.line2.split(" ")[0];
    expect(measure(`${lines.line1} ${nextWord}`)).toBeGreaterThan(room);
  });
});
