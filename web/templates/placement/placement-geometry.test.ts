import { describe, expect, it } from "vitest";
import {
  boundBoxPosition,
  boundToStage,
  droppedPosition,
  minimumBox,
  placementStageWidth,
  resizeFromCorner,
  stageFor,
  usableImageSize,
  type Corner,
  type StageRect,
} from "./placement-geometry.ts";

describe("stage size", () => {
  it.each([
    [null, 720],
    [Number.NaN, 720],
    [500, 720],
    [720.9, 720],
    [845.7, 845],
    [1000, 1000],
    [1600, 1000],
  ])("a box %s pixels wide gives a stage %s wide", (box, stage) => {
    expect(placementStageWidth(box)).toBe(stage);
  });

  it.each([
    ["usable stored size", { width: 1200, height: 510 }, { width: 900, height: 300 }, { width: 1200, height: 510 }],
    ["zero height falls back to the loaded image", { width: 1200, height: 0 }, { width: 900, height: 300 }, { width: 900, height: 300 }],
    ["negative width and nothing loaded", { width: -5, height: 200 }, null, { width: 560, height: 238 }],
    ["text sizes and an unloaded image", { width: "560", height: undefined }, { width: 0, height: 0 }, { width: 560, height: 238 }],
  ])("%s", (_, stored, loaded, expected) => {
    expect(usableImageSize(stored, loaded)).toEqual(expected);
  });

  it("proportions the stage by the image and scales image pixels to it", () => {
    expect(stageFor(720, { width: 560, height: 238 })).toEqual({ width: 720, height: 306, scale: 720 / 560 });
    expect(stageFor(1000, { width: 2000, height: 850 })).toEqual({ width: 1000, height: 425, scale: 0.5 });
  });
});

describe("moving a box", () => {
  const stage = { width: 720, height: 306 };
  it.each([
    ["inside", { x: 100, y: 50 }, { x: 100, y: 50 }],
    ["past the right and bottom", { x: 900, y: 400 }, { x: 520, y: 246 }],
    ["past the left and top", { x: -30, y: -1 }, { x: 0, y: 0 }],
  ])("a drag %s is bounded to the stage", (_, position, expected) => {
    expect(boundBoxPosition(position, { width: 200, height: 60 }, stage)).toEqual(expected);
  });

  it("a box larger than the stage stays at its top-left", () => {
    expect(boundBoxPosition({ x: 40, y: 40 }, { width: 800, height: 400 }, stage)).toEqual({ x: 0, y: 0 });
  });

  it("a drop is stored as fractions within 0..1", () => {
    expect(droppedPosition({ x: 360, y: 153 }, stage)).toEqual({ x: 0.5, y: 0.5 });
    expect(droppedPosition({ x: 800, y: -10 }, stage)).toEqual({ x: 1, y: 0 });
  });

  it("a handle is bounded to the stage", () => {
    expect(boundToStage({ x: -4, y: 400 }, stage)).toEqual({ x: 0, y: 306 });
  });
});

describe("resizing a box from a corner", () => {
  const stage = { width: 720, height: 306 };
  const rect: StageRect = { left: 100, top: 100, width: 200, height: 60 };
  const minimum = { width: 36, height: 20 };
  it.each<[Corner, { x: number; y: number }, StageRect]>([
    ["top-left", { x: 80, y: 90 }, { left: 80, top: 90, width: 220, height: 70 }],
    ["top-right", { x: 350, y: 90 }, { left: 100, top: 90, width: 250, height: 70 }],
    ["bottom-right", { x: 350, y: 200 }, { left: 100, top: 100, width: 250, height: 100 }],
    ["bottom-left", { x: 50, y: 200 }, { left: 50, top: 100, width: 250, height: 100 }],
  ])("%s keeps the opposite corner in place", (corner, pointer, expected) => {
    expect(resizeFromCorner(corner, pointer, rect, stage, minimum)).toEqual(expected);
  });

  it("top-left dragged past the bottom-right gives the minimum box at the pointer", () => {
    expect(resizeFromCorner("top-left", { x: 500, y: 300 }, rect, stage, minimum)).toEqual({ left: 500, top: 286, width: 36, height: 20 });
  });

  it("a box is never wider or taller than the stage", () => {
    const huge = resizeFromCorner("bottom-right", { x: 2000, y: 2000 }, { left: 0, top: 0, width: 10, height: 10 }, stage, minimum);
    expect(huge).toEqual({ left: 0, top: 0, width: 720, height: 306 });
  });

  it.each([
    ["override", 18, 1, { width: 36, height: 34 }],
    ["override", 8, 0.5, { width: 36, height: 20 }],
    ["creator", 18, 1, { width: 60, height: 34 }],
    ["creator", 8, 0.5, { width: 60, height: 26 }],
  ] as const)("the %s minimum at %s pt and scale %s", (kind, size, scale, expected) => {
    expect(minimumBox(kind, size, scale)).toEqual(expected);
  });
});

