import { describe, expect, it } from "vitest";
import { alignmentOffset, chequeGeometry, printLayout, pxToMm, type GeometryTemplate } from "./cheque-geometry.ts";
import type { PrintPreferences } from "../print-preferences/print-preferences.ts";

const image = { imageWidth: 960, imageHeight: 432 };
const sized: GeometryTemplate = { ...image, chequeWidthMm: 200, chequeHeightMm: 90, offsetLeftMm: 3, offsetTopMm: 4 };
const prefs = (orientation: PrintPreferences["orientation"], alignment: PrintPreferences["alignment"], flips = [false, false]) => ({
  orientation,
  alignment,
  flipHorizontal: flips[0],
  flipVertical: flips[1],
});

describe("cheque geometry", () => {
  it.each([
    ["image size only", image, { chequeWidthMm: 254, chequeHeightMm: 114.3, pageWidthMm: 210, pageHeightMm: 297, offsetLeftMm: 0, offsetTopMm: 91.35 }],
    ["stored sizes, centred", { ...image, chequeWidthMm: 200, chequeHeightMm: 90 }, { chequeWidthMm: 200, chequeHeightMm: 90, offsetLeftMm: 5, offsetTopMm: 103.5 }],
    ["zero offset kept", { ...image, chequeWidthMm: 200, chequeHeightMm: 90, offsetLeftMm: 0 }, { offsetLeftMm: 0, offsetTopMm: 103.5 }],
    ["negative offset kept", { ...image, chequeWidthMm: 200, offsetLeftMm: -2.5 }, { offsetLeftMm: -2.5 }],
    ["bad sizes fall back", { ...image, chequeWidthMm: 0, chequeHeightMm: Number.NaN, pageWidthMm: -1, pageHeightMm: Infinity }, { chequeWidthMm: 254, chequeHeightMm: 114.3, pageWidthMm: 210, pageHeightMm: 297 }],
    ["own page", { ...image, chequeWidthMm: 180, chequeHeightMm: 80, pageWidthMm: 216, pageHeightMm: 279 }, { pageWidthMm: 216, pageHeightMm: 279, offsetLeftMm: 18, offsetTopMm: 99.5 }],
  ])("%s", (_, template, expected) => {
    expect(chequeGeometry(template)).toMatchObject(expected);
  });

  it("gives pixel sizes at 96 per inch and millimetres rounded to hundredths", () => {
    const geometry = chequeGeometry({ ...image, chequeWidthMm: 254, chequeHeightMm: 25.4 });
    expect(geometry.chequeWidthPx).toBeCloseTo(960, 6);
    expect(geometry.chequeHeightPx).toBeCloseTo(96, 6);
    expect(pxToMm(100)).toBe(26.46);
    expect(pxToMm(1)).toBe(0.26);
  });
});

describe("alignment offset", () => {
  it.each([
    ["top-left", "horizontal", 0],
    ["bottom-left", "horizontal", 0],
    ["top-center", "horizontal", 5.25],
    ["bottom-center", "horizontal", 5.25],
    ["top-right", "horizontal", 10.5],
    ["bottom-right", "horizontal", 10.5],
    ["top-right", "vertical", 0],
    ["top-center", "vertical", 0],
    ["bottom-left", "vertical", 10.5],
    ["bottom-center", "vertical", 10.5],
  ] as const)("%s %s", (alignment, axis, expected) => {
    expect(alignmentOffset(alignment, axis, 210, 199.5)).toBe(expected);
  });

  it("never goes negative when the cheque is larger than the page", () => {
    expect(alignmentOffset("bottom-right", "horizontal", 100, 150)).toBe(0);
    expect(alignmentOffset("bottom-right", "vertical", 100, 150)).toBe(0);
  });
});

describe("print layout", () => {
  it("keeps the template's placement, unturned and unmirrored, without preferences", () => {
    expect(printLayout(sized, null)).toMatchObject({
      chequeWidthMm: 200,
      chequeHeightMm: 90,
      contentWidthMm: 200,
      contentHeightMm: 90,
      offsetLeftMm: 3,
      offsetTopMm: 4,
      rotationDeg: 0,
      flipHorizontal: false,
      flipVertical: false,
    });
  });

  it.each([
    ["portrait bottom-right", prefs("portrait", "bottom-right"), { chequeWidthMm: 90, chequeHeightMm: 200, offsetLeftMm: 120, offsetTopMm: 97, rotationDeg: 90 }],
    ["portrait top-left", prefs("portrait", "top-left"), { chequeWidthMm: 90, chequeHeightMm: 200, offsetLeftMm: 0, offsetTopMm: 0, rotationDeg: 90 }],
    ["portrait top-center", prefs("portrait", "top-center"), { offsetLeftMm: 60, offsetTopMm: 0 }],
    ["landscape top-center", prefs("landscape", "top-center"), { chequeWidthMm: 200, chequeHeightMm: 90, offsetLeftMm: 5, offsetTopMm: 0, rotationDeg: 0 }],
    ["landscape bottom-left", prefs("landscape", "bottom-left"), { offsetLeftMm: 0, offsetTopMm: 207 }],
    ["flips copied", prefs("landscape", "top-left", [true, false]), { flipHorizontal: true, flipVertical: false }],
    ["both flips", prefs("portrait", "top-left", [true, true]), { flipHorizontal: true, flipVertical: true }],
  ])("%s ignores the template offsets", (_, preferences, expected) => {
    const layout = printLayout(sized, preferences);
    expect(layout).toMatchObject({ ...expected, contentWidthMm: 200, contentHeightMm: 90, pageWidthMm: 210, pageHeightMm: 297 });
    expect(layout.chequeWidthPx).toBeCloseTo((layout.chequeWidthMm / 25.4) * 96, 6);
    expect(layout.chequeHeightPx).toBeCloseTo((layout.chequeHeightMm / 25.4) * 96, 6);
  });
});
