import { describe, expect, it } from "vitest";
import { rowWindow } from "./row-window.ts";

const metrics = { rowHeight: 50, previewHeight: 400, overscan: 2 };
const none = (count: number) => Array.from({ length: count }, () => false);

describe("rowWindow", () => {
  it.each([
    ["the top of a long list", none(1000), { top: 0, bottom: 500 }, { first: 0, end: 12, spaceAbove: 0, spaceBelow: 988 * 50 }],
    ["the middle, with rows either side", none(1000), { top: 10_000, bottom: 10_500 }, { first: 198, end: 212, spaceAbove: 198 * 50, spaceBelow: 788 * 50 }],
    ["the very end", none(1000), { top: 49_800, bottom: 50_300 }, { first: 994, end: 1000, spaceAbove: 994 * 50, spaceBelow: 0 }],
    ["a band past the end", none(5), { top: 9_000, bottom: 9_500 }, { first: 3, end: 5, spaceAbove: 150, spaceBelow: 0 }],
    ["a short list, whole", none(3), { top: -200, bottom: 800 }, { first: 0, end: 3, spaceAbove: 0, spaceBelow: 0 }],
  ])("draws %s", (_, expanded, band, expected) => {
    expect(rowWindow(expanded, band, metrics)).toEqual(expected);
  });

  it("counts the previews of expanded rows above and below", () => {
    const expanded = none(100);
    expanded[1] = true;
    expanded[90] = true;
    // Rows 0..9 take 50 each plus 400 for row 1's preview: row 10 starts at 900.
    expect(rowWindow(expanded, { top: 900, bottom: 1000 }, metrics)).toEqual({
      first: 8,
      end: 14,
      spaceAbove: 8 * 50 + 400,
      spaceBelow: 86 * 50 + 400,
    });
  });
});
