// A print page's canvas as PNG pieces, made cheaply on the painting thread. The page is
// white with a few areas of ink, so only those areas (and a margin round them) are read
// back, each as a piece of its own: whoever writes the printed document (a PDF writer
// compresses every pixel it is given) handles the ink, not the whole white sheet. Should
// any ink reach a margin's outer edge, the whole canvas is one piece instead. A piece fits
// a palette of 256 colours unless two inks blend (text over crossing bars); then it is
// written as RGBA. Either way the pieces on white are exactly the canvas's pixels.
import { pageRowsZlib, whitePixel, type PixelArea } from "./page-rows-zlib.ts";

/** A rectangle of canvas pixels. */
export interface PixelRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Room read round each inked rectangle: more than antialiasing or hinting ever moves ink. */
export const inkMargin = 4;

const signature = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a);
const paletteColourType = 3;
const rgbaColourType = 6;

const crcTable = Uint32Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function chunk(type: string, data: Uint8Array): Uint8Array {
  const bytes = new Uint8Array(12 + data.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i += 1) bytes[4 + i] = type.charCodeAt(i);
  bytes.set(data, 8);
  let crc = 0xffffffff;
  for (let i = 4; i < 8 + data.length; i += 1) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
  return bytes;
}

// As a 32-bit word a pixel's red byte is the lowest and its alpha the highest (every
// platform a browser runs on is little-endian).
const channels = (pixel: number) => [pixel & 0xff, (pixel >>> 8) & 0xff, (pixel >>> 16) & 0xff, pixel >>> 24];

/** The page as palette rows, or null past 256 colours or at a pixel not fully opaque. */
function paletteImage(width: number, height: number, areas: readonly PixelArea[]) {
  // Keyed by red, green and blue alone: small integers make quicker keys than full words.
  const indexOf = new Map<number, number>([[whitePixel & 0xffffff, 0]]);
  const palette = [whitePixel];
  const data = pageRowsZlib(width, height, areas, (pixel) => {
    if (pixel >>> 24 !== 0xff) return -1;
    const known = indexOf.get(pixel & 0xffffff);
    if (known !== undefined) return known;
    if (palette.length === 256) return -1;
    indexOf.set(pixel & 0xffffff, palette.length);
    palette.push(pixel);
    return palette.length - 1;
  });
  return data && { data, palette: Uint8Array.from(palette.flatMap((colour) => channels(colour).slice(0, 3))) };
}

/** A white page with these areas of pixels as a PNG; the areas must not overlap. */
export function pagePng(width: number, height: number, areas: readonly PixelArea[]): Blob {
  const indexed = paletteImage(width, height, areas);
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header.set([8, indexed ? paletteColourType : rgbaColourType, 0, 0, 0], 8); // 8 bits a sample, deflate, no interlace
  const parts = [signature, chunk("IHDR", header)];
  if (indexed) parts.push(chunk("PLTE", indexed.palette));
  // Without a palette every pixel has its four bytes, so the stream is always written.
  parts.push(chunk("IDAT", indexed ? indexed.data : pageRowsZlib(width, height, areas, null)!), chunk("IEND", new Uint8Array(0)));
  return new Blob(parts as BlobPart[], { type: "image/png" });
}

const overlap = (a: PixelRect, b: PixelRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const areaOf = (rect: PixelRect) => (rect.right - rect.left) * (rect.bottom - rect.top);

/** Joins two rectangles into their joint box while `join` says so of some pair. */
function joined(rects: PixelRect[], join: (a: PixelRect, b: PixelRect, box: PixelRect) => boolean): PixelRect[] {
  let found = true;
  while (found) {
    found = false;
    for (let i = 0; i < rects.length && !found; i += 1) {
      for (let j = i + 1; j < rects.length && !found; j += 1) {
        const [a, b] = [rects[i], rects[j]];
        const box = { left: Math.min(a.left, b.left), top: Math.min(a.top, b.top), right: Math.max(a.right, b.right), bottom: Math.max(a.bottom, b.bottom) };
        if (join(a, b, box)) {
          rects[i] = box;
          rects.splice(j, 1);
          found = true;
        }
      }
    }
  }
  return rects;
}

/** The rectangles grown by the margin, kept on the canvas, and joined until none overlap. */
export function readAreas(inked: readonly PixelRect[], width: number, height: number): PixelRect[] {
  const rects = inked
    .map((rect) => ({
      left: Math.max(0, Math.floor(rect.left) - inkMargin),
      top: Math.max(0, Math.floor(rect.top) - inkMargin),
      right: Math.min(width, Math.ceil(rect.right) + inkMargin),
      bottom: Math.min(height, Math.ceil(rect.bottom) + inkMargin),
    }))
    .filter((rect) => rect.right > rect.left && rect.bottom > rect.top);
  return joined(rects, overlap);
}

/**
 * The rectangles the page is cut into: each image costs the window more than its pixels
 * (a long deck holds thousands), so two areas whose joint box is not much larger than both
 * together (lines of text one under the other) are one piece, as are any that overlap.
 */
export function pieceRects(areas: readonly PixelRect[]): PixelRect[] {
  return joined([...areas], (a, b, box) => overlap(a, b) || areaOf(box) <= 1.5 * (areaOf(a) + areaOf(b)));
}

/** Whether the area's outer ring is all white, but for sides on the canvas's own edge. */
function ringIsWhite(area: PixelArea, canvasWidth: number, canvasHeight: number): boolean {
  const { left, top, width, height, pixels } = area;
  const whiteRow = (row: number) => pixels.subarray(row * width, (row + 1) * width).every((pixel) => pixel === whitePixel);
  const whiteColumn = (column: number) => {
    for (let row = 0; row < height; row += 1) if (pixels[row * width + column] !== whitePixel) return false;
    return true;
  };
  return (
    (top === 0 || whiteRow(0)) &&
    (top + height === canvasHeight || whiteRow(height - 1)) &&
    (left === 0 || whiteColumn(0)) &&
    (left + width === canvasWidth || whiteColumn(width - 1))
  );
}

type PixelReader = Pick<OffscreenCanvasRenderingContext2D, "getImageData">;

function readArea(context: PixelReader, { left, top, right, bottom }: PixelRect): PixelArea {
  const { data } = context.getImageData(left, top, right - left, bottom - top);
  return { left, top, width: right - left, height: bottom - top, pixels: new Uint32Array(data.buffer, data.byteOffset, data.length / 4) };
}

/**
 * A painted print page: pieces of a white page `width` × `height` (in the units of their
 * rectangles: canvas pixels), each an image URL. A page without ink has no piece.
 */
export interface PageImage {
  width: number;
  height: number;
  pieces: readonly { rect: PixelRect; url: string }[];
}

/** The page as one image covering all of it. */
export const wholePageImage = (url: string): PageImage => ({
  width: 1,
  height: 1,
  pieces: [{ rect: { left: 0, top: 0, right: 1, bottom: 1 }, url }],
});

/** A piece of a print page: the canvas pixels within `rect`, as a PNG. */
export interface PagePiece {
  rect: PixelRect;
  png: Blob;
}

/**
 * A canvas filled white and then inked within `inked` (canvas pixels: every rectangle
 * drawn in, though glyph bounds may fall a little short), as the pieces that, on white,
 * are exactly its pixels. A page without ink has no piece.
 */
export function canvasPagePieces(context: PixelReader, width: number, height: number, inked: readonly PixelRect[]): PagePiece[] {
  const rects = pieceRects(readAreas(inked, width, height));
  const areas = rects.map((rect) => readArea(context, rect));
  if (areas.every((area) => ringIsWhite(area, width, height))) {
    return areas.map((area, index) => ({ rect: rects[index], png: pagePng(area.width, area.height, [{ ...area, left: 0, top: 0 }]) }));
  }
  const whole = { left: 0, top: 0, right: width, bottom: height };
  return [{ rect: whole, png: pagePng(width, height, [readArea(context, whole)]) }];
}
