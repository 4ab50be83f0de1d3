import { describe, expect, it } from "vitest";
import { centredOffsets, chequeSizeFromImage, pxToMmAtDpi, typedMillimetres } from "./print-geometry.ts";

describe("print geometry", () => {
  it.each([
    [1200, 550, null, null, { chequeWidthMm: 317.5, chequeHeightMm: 145.52 }],
    [1200, 550, 300, 300, { chequeWidthMm: 101.6, chequeHeightMm: 46.57 }],
    [560, 238, null, null, { chequeWidthMm: 148.17, chequeHeightMm: 62.97 }],
    [600, 300, 0, -72, { chequeWidthMm: 158.75, chequeHeightMm: 79.38 }],
    [600, 300, 150, 75, { chequeWidthMm: 101.6, chequeHeightMm: 101.6 }],
  ])("%s × %s pixels at %s × %s dpi", (width, height, dpiX, dpiY, expected) => {
    expect(chequeSizeFromImage(width, height, dpiX, dpiY)).toEqual(expected);
  });

  it("rounds to two decimals", () => {
    expect(pxToMmAtDpi(1)).toBe(0.26);
    expect(pxToMmAtDpi(300, 300)).toBe(25.4);
  });

  it.each([
    [{ chequeWidthMm: 148.17, chequeHeightMm: 62.97 }, { left: 30.92, top: 117.02 }],
    [{ chequeWidthMm: 230, chequeHeightMm: 80 }, { left: 0, top: 108.5 }],
    [{ chequeWidthMm: 100, chequeHeightMm: 300 }, { left: 55, top: 0 }],
  ])("centres %j at %j", (geometry, expected) => {
    expect(centredOffsets(geometry)).toEqual(expected);
  });

  it.each([
    ["152.4", 152.4],
    ["-20", 0],
    ["", 0],
    ["abc", 0],
    ["1e2", 100],
  ])("typing %j stores %s", (text, expected) => {
    expect(typedMillimetres(text)).toBe(expected);
  });
});
