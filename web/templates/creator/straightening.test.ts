import { describe, expect, it } from "vitest";
import {
  boundsCorners,
  clampToBounds,
  fitImageBounds,
  quadOnStage,
  outputSize,
  quadInImagePixels,
  quadPoint,
  stageHeightFor,
  stageWidthFor,
  triangleAffine,
  triangleDeterminant,
  type Quad,
} from "./straightening.ts";
import { proxiedImageUrl } from "./proxied-image-url.ts";

const quad: Quad = { tl: { x: 10, y: 20 }, tr: { x: 110, y: 30 }, br: { x: 120, y: 90 }, bl: { x: 0, y: 80 } };

describe("stage and image bounds", () => {
  it.each([
    [700, 0, 720],
    [900, 0, 900],
    [900, 120, 1020],
    [600, 240, 840],
  ])("container %s with view extra %s gives a stage %s wide", (container, extra, expected) => {
    expect(stageWidthFor(container, extra)).toBe(expected);
  });

  it("fits the image with a 44-pixel margin, centred both ways", () => {
    const height = stageHeightFor(720, { width: 1200, height: 600 });
    expect(height).toBe(360);
    const bounds = fitImageBounds(720, height, { width: 1200, height: 600 });
    [bounds.x, bounds.y, bounds.width, bounds.height].forEach((value, index) => expect(value).toBeCloseTo([44, 22, 632, 316][index]!, 9));
    expect(stageHeightFor(720, null)).toBe(480);
  });

  it("never scales the image below 220 pixels wide", () => {
    expect(fitImageBounds(200, 100, { width: 440, height: 220 })).toMatchObject({ x: -10, width: 220, height: 110 });
  });
});

describe("quad upkeep", () => {
  const bounds = { x: 44, y: 22, width: 632, height: 316 };
  const image = { width: 1200, height: 600 };
  // The quad is kept in image pixels, so a change of view only places it anew.
  it("keeps each corner's relative place when the view grows", () => {
    const inImage = quadInImagePixels({ ...boundsCorners(bounds), tl: { x: 44 + 316, y: 22 + 79 } }, bounds, image);
    const larger = { x: 44, y: 22, width: 1264, height: 632 };
    const moved = quadOnStage(inImage, larger, image);
    expect(moved.tl).toEqual({ x: 44 + 632, y: 22 + 158 });
    expect(moved.br).toEqual({ x: 44 + 1264, y: 22 + 632 });
  });
  it.each([
    [{ x: 0, y: 0 }, { x: 44, y: 22 }],
    [{ x: 900, y: 200 }, { x: 676, y: 200 }],
    [{ x: 300, y: 500 }, { x: 300, y: 338 }],
  ])("a handle dragged to %j stops at %j", (point, expected) => {
    expect(clampToBounds(point, bounds)).toEqual(expected);
  });
  it("carries stage corners into image pixels", () => {
    expect(quadInImagePixels(boundsCorners(bounds), bounds, { width: 1200, height: 600 })).toEqual({
      tl: { x: 0, y: 0 },
      tr: { x: 1200, y: 0 },
      br: { x: 1200, y: 600 },
      bl: { x: 0, y: 600 },
    });
  });
});

describe("warp maths", () => {
  it.each([
    [0, 0, quad.tl],
    [1, 0, quad.tr],
    [1, 1, quad.br],
    [0, 1, quad.bl],
    [0.5, 0.5, { x: 60, y: 55 }],
  ])("quad point at (%s, %s)", (u, v, expected) => {
    expect(quadPoint(quad, u, v)).toEqual(expected);
  });

  it("the affine map carries the three source points exactly onto the destination", () => {
    const s = [{ x: 12.5, y: 3 }, { x: 140, y: 22 }, { x: 30, y: 97.25 }] as [typeof quad.tl, typeof quad.tl, typeof quad.tl];
    const d = [{ x: 0, y: 0 }, { x: 31.1, y: 0 }, { x: 31.1, y: 19.8 }] as typeof s;
    const [a, b, c, dd, e, f] = triangleAffine(s, d)!;
    s.forEach((point, index) => {
      expect(a * point.x + c * point.y + e).toBeCloseTo(d[index]!.x, 9);
      expect(b * point.x + dd * point.y + f).toBeCloseTo(d[index]!.y, 9);
    });
  });

  it.each([
    ["a collinear triangle", [{ x: 0, y: 0 }, { x: 5, y: 5 }, { x: 10, y: 10 }], null],
    ["|Δ| below 0.0001", [{ x: 0, y: 0 }, { x: 0.01, y: 0 }, { x: 0, y: 0.0099 }], null],
    ["|Δ| at 0.0001", [{ x: 0, y: 0 }, { x: 0.01, y: 0 }, { x: 0, y: 0.01 }], "drawn"],
    ["a point at infinity", [{ x: 0, y: 0 }, { x: Infinity, y: 0 }, { x: 0, y: 1 }], null],
  ] as const)("%s", (_, points, expected) => {
    const s = points.map((point) => ({ ...point })) as [typeof quad.tl, typeof quad.tl, typeof quad.tl];
    const map = triangleAffine(s, [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }]);
    expect(map === null ? null : "drawn").toBe(expected);
  });

  it("the determinant is twice the signed area", () => {
    expect(triangleDeterminant({ x: 0, y: 0 }, { x: 4, y: 0 }, { x: 0, y: 3 })).toBe(-12);
  });

  it.each([
    ["the whole 1200 × 600 photo", boundsCorners({ x: 0, y: 0, width: 1200, height: 600 }), 280],
    ["a cheque at an angle on a desk", { tl: { x: 100, y: 100 }, tr: { x: 900, y: 160 }, br: { x: 880, y: 520 }, bl: { x: 80, y: 460 } }, 252],
    ["a flat quad", { tl: { x: 0, y: 0 }, tr: { x: 100, y: 0 }, br: { x: 100, y: 0 }, bl: { x: 0, y: 0 } }, 1],
    ["a point quad", boundsCorners({ x: 5, y: 5, width: 0, height: 0 }), 1],
  ])("the output of %s is 560 wide and as tall as its proportions", (_, given, height) => {
    expect(outputSize(given)).toEqual({ width: 560, height });
  });
});

describe("proxied image addresses", () => {
  const base = "http://127.0.0.1:3584/";
  it.each([
    ["", ""],
    ["data:image/png;base64,AAAA", "data:image/png;base64,AAAA"],
    ["blob:tolvane://localhost/1234", "blob:tolvane://localhost/1234"],
    ["http://127.0.0.1:3584/assets/a.png", "http://127.0.0.1:3584/assets/a.png"],
    ["https://cdn.example.test/a b.png", "http://127.0.0.1:3584/api/app/image-proxy?url=https%3A%2F%2Fcdn.example.test%2Fa%20b.png"],
    ["http://localhost:3584/assets/a.png", "http://127.0.0.1:3584/api/app/image-proxy?url=http%3A%2F%2Flocalhost%3A3584%2Fassets%2Fa.png"],
  ])("%j → %j", (address, expected) => {
    expect(proxiedImageUrl(address, base)).toBe(expected);
  });
  it("leaves an address unchanged when the base does not parse", () => {
    expect(proxiedImageUrl("https://cdn.example.test/a.png", "not a url")).toBe("https://cdn.example.test/a.png");
  });
});
