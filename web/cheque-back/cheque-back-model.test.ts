import { describe, expect, it } from "vitest";
import {
  backsideBoxHolding,
  backsideBoxLayout,
  backsideCount,
  backsideCountCapped,
  backsideCountNote,
  backsidePixelRatio,
  backsideStageHeight,
  boxFromCorner,
  chequeSizeLine,
  clampBacksideBox,
  clampFontSize,
  initialBacksideBox,
} from "./cheque-back-model";

describe("box clamping", () => {
  it.each([
    // x, y, width, height, stage width, stage height -> box
    ["inside stays as it is", [10, 20, 200, 60, 800, 300], { x: 10, y: 20, width: 200, height: 60 }],
    ["too small grows to the minimum", [10, 20, 30, 10, 800, 300], { x: 10, y: 20, width: 120, height: 48 }],
    ["past the right and bottom edges is pulled back", [750, 280, 200, 60, 800, 300], { x: 600, y: 240, width: 200, height: 60 }],
    ["before the left and top edges is pushed in", [-40, -5, 200, 60, 800, 300], { x: 0, y: 0, width: 200, height: 60 }],
    ["wider than the stage takes the stage", [5, 5, 1000, 500, 800, 300], { x: 0, y: 0, width: 800, height: 300 }],
    ["a stage under the minimum wins", [5, 5, 10, 10, 100, 40], { x: 0, y: 0, width: 100, height: 40 }],
  ])("%s", (_, [x, y, width, height, stageWidth, stageHeight], box) => {
    expect(clampBacksideBox(x, y, width, height, stageWidth, stageHeight)).toEqual(box);
  });

  // The box spans (100, 100) to (300, 200) on an 800 x 400 stage; one corner handle is dragged.
  it.each([
    ["top-left dragged out grows the box", "top-left", { x: 50, y: 60 }, { x: 300, y: 200 }, { x: 50, y: 60, width: 250, height: 140 }],
    ["bottom-right dragged out grows the box", "bottom-right", { x: 500, y: 350 }, { x: 100, y: 100 }, { x: 100, y: 100, width: 400, height: 250 }],
    ["top-left dragged past the bottom-right corner gives the minimum box there", "top-left", { x: 500, y: 350 }, { x: 300, y: 200 }, { x: 180, y: 152, width: 120, height: 48 }],
    ["top-left squeezed under the minimum gives the minimum box", "top-left", { x: 290, y: 195 }, { x: 300, y: 200 }, { x: 180, y: 152, width: 120, height: 48 }],
    ["bottom-right dragged past the top-left corner gives the minimum box there", "bottom-right", { x: 20, y: 10 }, { x: 100, y: 100 }, { x: 100, y: 100, width: 120, height: 48 }],
    ["top-right dragged past on one axis keeps the other", "top-right", { x: 40, y: 20 }, { x: 100, y: 200 }, { x: 100, y: 20, width: 120, height: 180 }],
    ["a minimum box that would leave the stage is pulled back in", "top-left", { x: 90, y: 60 }, { x: 60, y: 30 }, { x: 0, y: 0, width: 120, height: 48 }],
  ] as const)("%s", (_, corner, dragged, opposite, expected) => {
    const box = boxFromCorner(corner, dragged, opposite, 800, 400);
    const pixels = { x: box.x * 800, y: box.y * 400, width: box.width * 800, height: box.height * 400 };
    for (const key of ["x", "y", "width", "height"] as const) expect(pixels[key]).toBeCloseTo(expected[key], 6);
  });
});

describe("a box holding its text", () => {
  it.each([
    ["a text that fits keeps the box", 50, { x: 0.12, y: 0.34, width: 0.76, height: 0.22 }],
    ["a taller text grows the box downwards", 160, { x: 0.12, y: 0.34, width: 0.76, height: 0.4 }],
    ["near the stage's foot the box grows upwards", 300, { x: 0.12, y: 0.25, width: 0.76, height: 0.75 }],
    ["a text taller than the stage gets the whole stage height", 900, { x: 0.12, y: 0, width: 0.76, height: 1 }],
  ])("%s", (_, textHeight, expected) => {
    const box = backsideBoxHolding(initialBacksideBox, textHeight, 400);
    for (const key of ["x", "y", "width", "height"] as const) expect(box[key]).toBeCloseTo(expected[key], 6);
  });
});

describe("counts", () => {
  it.each([
    [3, 3],
    ["3", 3],
    ["2.9", 2],
    ["0", 1],
    ["-4", 1],
    ["", 1],
    ["   ", 1],
    ["abc", 1],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    ["1000", 1000],
    ["1001", 1000],
    ["1e9", 1000],
  ])("%j gives %i backs", (typed, count) => {
    expect(backsideCount(typed)).toBe(count);
  });

  it.each([
    ["1000", false],
    ["1000.5", false],
    ["1001", true],
    ["", false],
    ["x", false],
  ])("%j is capped: %s", (typed, capped) => {
    expect(backsideCountCapped(typed)).toBe(capped);
  });

  it.each([
    [1, "1 backside page will be sent to print."],
    [3, "3 backside pages will be sent to print."],
  ])("note for %i", (count, note) => {
    expect(backsideCountNote(count)).toBe(note);
  });
});

describe("stage and box layout", () => {
  it.each([
    [860, 1720, 760, 380],
    [400, 0, 760, 168],
    [400, 800, -1, 168],
  ])("stage %i wide over a %ix%i image is %i high", (width, imageWidth, imageHeight, height) => {
    expect(backsideStageHeight(width, imageWidth, imageHeight)).toBe(height);
  });

  it("places the box in stage pixels with its margin and font size", () => {
    const layout = backsideBoxLayout(initialBacksideBox, 800, 400, "  Contract No: C-9 ", 18);
    expect(layout).toMatchObject({ x: 96, y: 136, width: 608, height: 88, printText: "Contract No: C-9", displayText: "Contract No: C-9", fontSizePx: 24 });
    expect(layout.sidePadding).toBeCloseTo(48.64);
  });

  it("shows the placeholder for an empty text but prints nothing", () => {
    const layout = backsideBoxLayout({ x: 0, y: 0, width: 0.1, height: 0.1 }, 100, 100, "   ", 8);
    expect([layout.displayText, layout.printText, layout.sidePadding, layout.fontSizePx]).toEqual(["Your text here", "", 18, 12]);
  });

  it.each([
    [7, 8],
    [8, 8],
    [40, 40],
    [72, 72],
    [73, 72],
  ])("font size %i is held at %i", (points, held) => {
    expect(clampFontSize(points)).toBe(held);
  });

  it.each([
    [1720, 860, 6],
    [200, 860, 1],
    [1720, 0, 1],
  ])("image %i wide on a %i stage exports at ratio %i", (imageWidth, stageWidth, ratio) => {
    expect(backsidePixelRatio(imageWidth, stageWidth)).toBe(ratio);
  });

  it("writes the cheque size at one decimal", () => {
    expect(chequeSizeLine(203.2, 88.9)).toBe("Current cheque size: 203.2 x 88.9 mm");
    expect(chequeSizeLine(200, 90.04)).toBe("Current cheque size: 200.0 x 90.0 mm");
  });
});
