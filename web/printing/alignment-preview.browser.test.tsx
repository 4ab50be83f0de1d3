// The alignment preview in Settings must show the cheque as it prints: for every
// orientation and flip, each corner of the cheque lands in the same corner of its placed
// box in the preview as on the printed canvas.
import "../index.css";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AlignmentPreview } from "../print-preferences/print-preferences-card.tsx";
import type { PrintPreferences } from "../print-preferences/print-preferences.ts";
import { placeOnCanvas } from "./cheque-raster.ts";

afterEach(cleanup);

type Corner = "top-left" | "top-right" | "bottom-left" | "bottom-right";
// Which corner of the placed box a point lies in, given its offset from the box's centre.
const cornerOf = (x: number, y: number): Corner => `${y < 0 ? "top" : "bottom"}-${x < 0 ? "left" : "right"}`;

// The cheque's top-left, top-right and bottom-left corners, as printed.
function printedCorners(preferences: PrintPreferences): Corner[] {
  const [width, height] = [200, 100];
  const portrait = preferences.orientation === "portrait";
  const [placedWidth, placedHeight] = portrait ? [height, width] : [width, height];
  const context = document.createElement("canvas").getContext("2d")!;
  placeOnCanvas(context, placedWidth, placedHeight, preferences);
  const matrix = context.getTransform();
  return [
    [0, 0],
    [width, 0],
    [0, height],
  ].map(([x, y]) => {
    const point = matrix.transformPoint(new DOMPoint(x, y));
    return cornerOf(point.x - placedWidth / 2, point.y - placedHeight / 2);
  });
}

// The same corners of the preview's face, which turns and mirrors about its centre.
function previewCorners(preferences: PrintPreferences): Corner[] {
  render(<AlignmentPreview preferences={preferences} />);
  const face = screen.getByText("Cheque");
  const { a, b, c, d } = new DOMMatrix(getComputedStyle(face).transform);
  const [width, height] = [face.offsetWidth, face.offsetHeight];
  return [
    [0, 0],
    [width, 0],
    [0, height],
  ].map(([x, y]) => {
    const [dx, dy] = [x - width / 2, y - height / 2];
    return cornerOf(a * dx + c * dy, b * dx + d * dy);
  });
}

describe("the alignment preview", () => {
  const cases = (["landscape", "portrait"] as const).flatMap((orientation) =>
    [
      [false, false],
      [true, false],
      [false, true],
      [true, true],
    ].map(([flipHorizontal, flipVertical]) => ({ orientation, alignment: "top-left", flipHorizontal, flipVertical }) as PrintPreferences),
  );

  it.each(cases)("puts the cheque's corners where the print does: %j", (preferences) => {
    expect(previewCorners(preferences)).toEqual(printedCorners(preferences));
  });
});
