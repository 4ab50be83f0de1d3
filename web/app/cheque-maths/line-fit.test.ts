import { afterEach, describe, expect, it, vi } from "vitest";
import { measureTextWidth, printedPointSize, ptToPx, splitTwoLines, type TextMeasure } from "./line-fit.ts";

// At 0.75 pt (1 px) every character is one pixel wide, so a field of width w holds w − 20 characters.
const perChar: TextMeasure = (text, px) => text.length * px;
const onePx = 0.75;
const split = (text: string, width1: number, width2: number, pt2 = onePx, measure = perChar) =>
  splitTwoLines(text, width1, width2, onePx, pt2, measure);

describe("the size a template text prints at", () => {
  it.each([
    // template size, image width (px), leaf width (mm) -> points on paper
    [12, 560, 203.2, 16.46],
    [12, 560, 148.17, 12],
    [20, 1720, 203.2, 8.93],
    [12, 560, 0, 12],
    [12, 0, 203.2, 12],
  ])("%d on a %d-pixel image of a %d mm leaf prints at %d pt", (size, imageWidth, leafWidthMm, points) => {
    expect(printedPointSize(size, imageWidth, leafWidthMm)).toBeCloseTo(points, 2);
  });
});

describe("splitTwoLines", () => {
  it("converts points to pixels at 96/72", () => {
    expect(ptToPx(18)).toBe(24);
    expect(ptToPx(onePx)).toBe(1);
  });

  it.each([0, undefined, null])("keeps everything on line 1 when the line-2 width is %s", (width2) => {
    const text = "a text far too long for its field";
    expect(splitTwoLines(text, 25, width2, onePx, onePx, perChar)).toEqual({ line1: text, line2: "" });
  });

  it("keeps a text on line 1 while it fits inside the two 10-pixel margins", () => {
    expect(split("aaaa bbbbb", 30, 100)).toEqual({ line1: "aaaa bbbbb", line2: "" });
    expect(split("aaaa bbbbb", 29, 100)).toEqual({ line1: "aaaa", line2: "bbbbb" });
  });

  it("puts as many words on line 1 as fit when both lines fit", () => {
    expect(split("aaa bbb ccc ddd", 31, 31)).toEqual({ line1: "aaa bbb ccc", line2: "ddd" });
    expect(split("aaa bbb ccc ddd", 30, 31)).toEqual({ line1: "aaa bbb", line2: "ccc ddd" });
  });

  it("measures line 2 at its own font size", () => {
    expect(split("aaaa bbbb cccc", 24, 29, onePx)).toEqual({ line1: "aaaa", line2: "bbbb cccc" });
    expect(split("aaaa bbbb cccc", 24, 29, 2 * onePx)).toEqual({ line1: "aaaa bbbb", line2: "cccc" });
  });

  it("breaks a word longer than either line where the overflow is least", () => {
    const long = "X".repeat(20);
    expect(split(`Al ${long} Enterprises`, 35, 35)).toEqual({ line1: `Al ${long}`, line2: "Enterprises" });
    expect(split(`Enterprises ${long} Al`, 35, 35)).toEqual({ line1: "Enterprises", line2: `${long} Al` });
  });

  it("leaves a single word that does not fit on line 1", () => {
    expect(split("Supercalifragilistic", 25, 25)).toEqual({ line1: "Supercalifragilistic", line2: "" });
  });

  it("keeps the earlier split on a full tie and returns lines untrimmed", () => {
    const lettersOnly: TextMeasure = (text, px) => text.replace(/ /g, "").length * px;
    expect(split("aa  bb", 23, 100, onePx, lettersOnly)).toEqual({ line1: "aa", line2: " bb" });
  });
});

describe("measureTextWidth without a display measurer", () => {
  afterEach(() => vi.restoreAllMocks());

  it("estimates 0.58 of the size per character", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    expect(measureTextWidth("abcd", 10)).toBeCloseTo(23.2);
  });
});
