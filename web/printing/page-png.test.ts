// Page PNGs read back by zlib itself: the chunks, the palette or RGBA rows and the deflated
// runs (short runs, runs across the 258-byte match limit, areas meeting each other and the
// page's edges) come back as exactly the pixels of a white page with those areas.
import { crc32, inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { pagePng, pieceRects, readAreas } from "./page-png.ts";
import { whitePixel, type PixelArea } from "./page-rows-zlib.ts";

const ink = 0xff2d1507; // opaque #07152d as a little-endian word
const grey = (level: number) => (0xff000000 | (level << 16) | (level << 8) | level) >>> 0;

function area(left: number, top: number, width: number, height: number, pixel: (x: number, y: number) => number): PixelArea {
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) pixels[y * width + x] = pixel(x, y);
  return { left, top, width, height, pixels };
}

function whitePageWith(width: number, height: number, areas: PixelArea[]): Uint32Array {
  const page = new Uint32Array(width * height).fill(whitePixel);
  for (const { left, top, width: w, height: h, pixels } of areas) {
    for (let y = 0; y < h; y += 1) page.set(pixels.subarray(y * w, (y + 1) * w), (top + y) * width + left);
  }
  return page;
}

/** The PNG's pixels as 32-bit words, read back the long way. */
async function decode(blob: Blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  expect([...bytes.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const chunks = new Map<string, Uint8Array>();
  for (let at = 8; at < bytes.length; ) {
    const view = new DataView(bytes.buffer, at);
    const length = view.getUint32(0);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    expect(view.getUint32(8 + length)).toBe(crc32(bytes.subarray(at + 4, at + 8 + length)));
    chunks.set(type, bytes.slice(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const header = new DataView(chunks.get("IHDR")!.buffer);
  const [width, height, colourType] = [header.getUint32(0), header.getUint32(4), header.getUint8(9)];
  expect(chunks.has("IEND")).toBe(true);
  const raw = inflateSync(chunks.get("IDAT")!);
  const bytesPerPixel = colourType === 3 ? 1 : 4;
  expect(raw.length).toBe(height * (1 + width * bytesPerPixel));
  const palette = chunks.get("PLTE");
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; y += 1) {
    const row = y * (1 + width * bytesPerPixel);
    expect(raw[row]).toBe(0);
    for (let x = 0; x < width; x += 1) {
      const at = row + 1 + x * bytesPerPixel;
      const [r, g, b, a] = palette ? [...palette.subarray(raw[at] * 3, raw[at] * 3 + 3), 255] : raw.subarray(at, at + 4);
      pixels[y * width + x] = (r | (g << 8) | (b << 16) | (a << 24)) >>> 0;
    }
  }
  return { width, height, colourType, pixels };
}

describe("pagePng", () => {
  it.each<[string, number, number, PixelArea[], number]>([
    ["a blank page", 7, 3, [], 3],
    ["one inked pixel", 1, 1, [area(0, 0, 1, 1, () => ink)], 3],
    ["areas on every edge", 40, 20, [area(0, 0, 5, 20, (x) => grey(x * 40)), area(35, 0, 5, 3, () => ink), area(10, 17, 20, 3, (x, y) => (x + y) % 3 ? ink : whitePixel)], 3],
    ["areas side by side with the same ink across their join", 30, 4, [area(2, 0, 10, 4, () => ink), area(12, 1, 6, 2, () => ink)], 3],
    ["runs of 1 to 600 pixels", 700, 2, [area(0, 0, 700, 2, (x, y) => (Math.floor(Math.sqrt(2 * x + y)) % 2 ? ink : grey(90)))], 3],
    ["runs at and around the match limit", 1100, 1, [area(0, 0, 1100, 1, (x) => (x < 258 ? ink : x < 517 ? grey(1) : x < 777 ? ink : x < 778 ? grey(2) : ink))], 3],
    ["a long white row between marks", 5000, 2, [area(0, 0, 1, 2, () => ink), area(4999, 0, 1, 2, () => ink)], 3],
    ["all 256 colours a palette holds", 256, 1, [area(1, 0, 255, 1, (x) => grey(x))], 3],
    ["257 colours, written as RGBA", 258, 2, [area(0, 0, 257, 2, (x) => (x === 256 ? ink : grey(x)))], 6],
    ["a pixel not fully opaque, written as RGBA", 9, 9, [area(3, 3, 3, 3, (x) => (x === 1 ? 0x80ffffff : ink))], 6],
    ["long RGBA runs", 600, 3, [area(0, 0, 600, 3, (x) => (x < 300 ? grey(x % 2 ? 3 : 200) : x < 599 ? ink : 0x7f000000))], 6],
  ])("%s comes back pixel for pixel", async (_, width, height, areas, colourType) => {
    const decoded = await decode(pagePng(width, height, areas));
    expect([decoded.width, decoded.height, decoded.colourType]).toEqual([width, height, colourType]);
    expect(Buffer.compare(Buffer.from(decoded.pixels.buffer), Buffer.from(whitePageWith(width, height, areas).buffer))).toBe(0);
  });

  it("writes a blank page in far less than a byte a pixel", () => {
    expect(pagePng(1680, 714, []).size).toBeLessThan((1680 * 714) / 50);
  });
});

describe("readAreas", () => {
  it.each([
    ["grows each rectangle by the margin, kept on the canvas", [{ left: 2.5, top: 10, right: 20.2, bottom: 12 }], [{ left: 0, top: 6, right: 25, bottom: 16 }]],
    ["drops rectangles off the canvas", [{ left: 200, top: 10, right: 220, bottom: 12 }], []],
    [
      "joins overlapping ones, also when a join makes a new overlap",
      [
        { left: 10, top: 10, right: 20, bottom: 20 },
        { left: 50, top: 10, right: 60, bottom: 20 },
        { left: 18, top: 30, right: 52, bottom: 40 },
        { left: 15, top: 18, right: 25, bottom: 30 },
      ],
      [{ left: 6, top: 6, right: 64, bottom: 44 }],
    ],
    [
      "keeps apart ones whose margins only touch",
      [
        { left: 10, top: 10, right: 20, bottom: 20 },
        { left: 28, top: 10, right: 40, bottom: 20 },
      ],
      [
        { left: 6, top: 6, right: 24, bottom: 24 },
        { left: 24, top: 6, right: 44, bottom: 24 },
      ],
    ],
  ])("%s", (_, inked, expected) => {
    expect(readAreas(inked, 100, 100)).toEqual(expected);
  });
});

describe("pieceRects", () => {
  const line = (top: number, left = 100, right = 900) => ({ left, top, right, bottom: top + 40 });
  it.each([
    ["joins lines of text one under the other", [line(100), line(150)], [{ left: 100, top: 100, right: 900, bottom: 190 }]],
    ["keeps apart a date in one corner and a memo in the other", [line(10, 700, 900), line(700, 10, 200)], [line(10, 700, 900), line(700, 10, 200)]],
    [
      "joins a third area the joined box now overlaps",
      [line(100), line(150), { left: 400, top: 170, right: 420, bottom: 600 }],
      [{ left: 100, top: 100, right: 900, bottom: 600 }],
    ],
  ])("%s", (_, areas, expected) => {
    expect(pieceRects(areas)).toEqual(expected);
  });
});
