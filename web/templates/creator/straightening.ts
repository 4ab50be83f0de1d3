// The maths of straightening a photographed cheque: where the image sits on the stage,
// the four corners the user drags, and the piecewise-affine warp of the quadrilateral
// between them onto a rectangle.
import { clamp, type Point } from "../placement/placement-geometry.ts";

export interface Quad {
  tl: Point;
  tr: Point;
  br: Point;
  bl: Point;
}
export type QuadCorner = keyof Quad;
export const quadCorners: readonly QuadCorner[] = ["tl", "tr", "br", "bl"];

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const smallestStageWidth = 720;
export const viewStep = 120;
export const largestViewExtra = 720;
export const stageMargin = 44;
export const stageHeightWithoutImage = 480;
export const outputWidth = 560;
export const warpColumns = 18;
export const warpRows = 12;

export const stageWidthFor = (containerWidth: number, viewExtra: number) => Math.max(smallestStageWidth, containerWidth + viewExtra);

export function stageHeightFor(stageWidth: number, image: { width: number; height: number } | null): number {
  return image ? Math.round((stageWidth / image.width) * image.height) : stageHeightWithoutImage;
}

/** The image scaled into the stage with a margin each side, centred both ways. */
export function fitImageBounds(stageWidth: number, stageHeight: number, image: { width: number; height: number }): Bounds {
  const scale = Math.max(220, stageWidth - 2 * stageMargin) / image.width;
  const width = image.width * scale;
  const height = image.height * scale;
  return { x: (stageWidth - width) / 2, y: (stageHeight - height) / 2, width, height };
}

export function boundsCorners(bounds: Bounds): Quad {
  const right = bounds.x + bounds.width;
  const bottom = bounds.y + bounds.height;
  return { tl: { x: bounds.x, y: bounds.y }, tr: { x: right, y: bounds.y }, br: { x: right, y: bottom }, bl: { x: bounds.x, y: bottom } };
}

/** A quad kept in image pixels, placed on the image's bounds on the stage. */
export function quadOnStage(quad: Quad, bounds: Bounds, image: { width: number; height: number }): Quad {
  const carry = (point: Point): Point => ({
    x: bounds.x + (point.x * bounds.width) / image.width,
    y: bounds.y + (point.y * bounds.height) / image.height,
  });
  return { tl: carry(quad.tl), tr: carry(quad.tr), br: carry(quad.br), bl: carry(quad.bl) };
}

export function clampToBounds(point: Point, bounds: Bounds): Point {
  return { x: clamp(point.x, bounds.x, bounds.x + bounds.width), y: clamp(point.y, bounds.y, bounds.y + bounds.height) };
}

/** The quad carried from stage pixels into the pixels of an image of the given size. */
export function quadInImagePixels(quad: Quad, bounds: Bounds, image: { width: number; height: number }): Quad {
  const carry = (point: Point): Point => ({
    x: ((point.x - bounds.x) * image.width) / bounds.width,
    y: ((point.y - bounds.y) * image.height) / bounds.height,
  });
  return { tl: carry(quad.tl), tr: carry(quad.tr), br: carry(quad.br), bl: carry(quad.bl) };
}

/** Bilinear point of the quad at (u, v) in 0..1 each. */
export function quadPoint(quad: Quad, u: number, v: number): Point {
  const top = { x: quad.tl.x + (quad.tr.x - quad.tl.x) * u, y: quad.tl.y + (quad.tr.y - quad.tl.y) * u };
  const bottom = { x: quad.bl.x + (quad.br.x - quad.bl.x) * u, y: quad.bl.y + (quad.br.y - quad.bl.y) * u };
  return { x: top.x + (bottom.x - top.x) * v, y: top.y + (bottom.y - top.y) * v };
}

const distance = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

/** Mean lengths of the quad's opposite edges: how wide and tall the cheque is in the image. */
export function quadSize(quad: Quad): { width: number; height: number } {
  return {
    width: (distance(quad.tl, quad.tr) + distance(quad.bl, quad.br)) / 2,
    height: (distance(quad.tl, quad.bl) + distance(quad.tr, quad.br)) / 2,
  };
}

/** The straightened image is 560 pixels wide and as tall as the quad's proportions make it. */
export function outputSize(quad: Quad): { width: number; height: number } {
  const size = quadSize(quad);
  const ratio = size.width > 0 ? size.height / size.width : 0;
  return { width: outputWidth, height: Math.max(1, Math.round(outputWidth * (Number.isFinite(ratio) ? ratio : 0))) };
}

export const triangleDeterminant = (s0: Point, s1: Point, s2: Point) =>
  s0.x * (s2.y - s1.y) + s1.x * (s0.y - s2.y) + s2.x * (s1.y - s0.y);

/** A triangle this flat is skipped: its map is not defined or not worth drawing. */
export const isDrawableDeterminant = (delta: number) => Number.isFinite(delta) && Math.abs(delta) >= 0.0001;

/**
 * The affine map [a, b, c, d, e, f] (canvas `transform` order: x' = a·x + c·y + e,
 * y' = b·x + d·y + f) carrying s0, s1, s2 onto d0, d1, d2; null for a flat source triangle.
 */
export function triangleAffine(s: [Point, Point, Point], d: [Point, Point, Point]): [number, number, number, number, number, number] | null {
  const [s0, s1, s2] = s;
  const delta = triangleDeterminant(s0, s1, s2);
  if (!isDrawableDeterminant(delta)) return null;
  // Cramer's rule on the three point pairs, for each output coordinate.
  const solve = (t0: number, t1: number, t2: number) => {
    const p = (t0 * (s2.y - s1.y) + t1 * (s0.y - s2.y) + t2 * (s1.y - s0.y)) / delta;
    const q = (s0.x * (t2 - t1) + s1.x * (t0 - t2) + s2.x * (t1 - t0)) / delta;
    const r = (s0.x * (s2.y * t1 - s1.y * t2) + s1.x * (s0.y * t2 - s2.y * t0) + s2.x * (s1.y * t0 - s0.y * t1)) / delta;
    return [p, q, r] as const;
  };
  const [a, c, e] = solve(d[0].x, d[1].x, d[2].x);
  const [b, dd, f] = solve(d[0].y, d[1].y, d[2].y);
  return [a, b, c, dd, e, f];
}

type Drawable = CanvasImageSource & { width: number; height: number };

// Each clip is grown by this much (pixels) away from its centre: the anti-aliased edges of
// two neighbouring cells would otherwise let the white ground show through as seams.
const seamCover = 0.6;

function grown(points: [Point, Point, Point]): Point[] {
  const centre = { x: (points[0].x + points[1].x + points[2].x) / 3, y: (points[0].y + points[1].y + points[2].y) / 3 };
  return points.map((point) => {
    const length = Math.hypot(point.x - centre.x, point.y - centre.y) || 1;
    return { x: point.x + ((point.x - centre.x) / length) * seamCover, y: point.y + ((point.y - centre.y) / length) * seamCover };
  });
}

function drawImageTriangle(context: CanvasRenderingContext2D, source: Drawable, s: [Point, Point, Point], d: [Point, Point, Point]) {
  const map = triangleAffine(s, d);
  if (!map) return;
  const clip = grown(d);
  context.save();
  context.beginPath();
  context.moveTo(clip[0]!.x, clip[0]!.y);
  context.lineTo(clip[1]!.x, clip[1]!.y);
  context.lineTo(clip[2]!.x, clip[2]!.y);
  context.closePath();
  context.clip();
  context.transform(...map);
  context.drawImage(source, 0, 0);
  context.restore();
}

/** Draws the quad (in `source` pixels) stretched over the whole canvas, cell by cell. */
export function warpQuad(context: CanvasRenderingContext2D, source: Drawable, quad: Quad) {
  const { width, height } = context.canvas;
  context.clearRect(0, 0, width, height);
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  const to = (u: number, v: number): Point => ({ x: u * width, y: v * height });
  for (let row = 0; row < warpRows; row += 1) {
    for (let column = 0; column < warpColumns; column += 1) {
      const uL = column / warpColumns;
      const uR = (column + 1) / warpColumns;
      const vT = row / warpRows;
      const vB = (row + 1) / warpRows;
      const a = quadPoint(quad, uL, vT);
      const b = quadPoint(quad, uR, vT);
      const c = quadPoint(quad, uR, vB);
      const dPoint = quadPoint(quad, uL, vB);
      drawImageTriangle(context, source, [a, b, c], [to(uL, vT), to(uR, vT), to(uR, vB)]);
      drawImageTriangle(context, source, [a, c, dPoint], [to(uL, vT), to(uR, vB), to(uL, vB)]);
    }
  }
}

/** The four shading polygons between the image's bounds and the quad, as flat point lists. */
export function shadingPolygons(bounds: Bounds, quad: Quad): number[][] {
  const x0 = bounds.x;
  const y0 = bounds.y;
  const x1 = bounds.x + bounds.width;
  const y1 = bounds.y + bounds.height;
  const flat = (...points: Point[]) => points.flatMap((point) => [point.x, point.y]);
  return [
    flat({ x: x0, y: y0 }, quad.tl, quad.tr, { x: x1, y: y0 }),
    flat({ x: x0, y: y0 }, quad.tl, quad.bl, { x: x0, y: y1 }),
    flat({ x: x1, y: y0 }, quad.tr, quad.br, { x: x1, y: y1 }),
    flat({ x: x0, y: y1 }, quad.bl, quad.br, { x: x1, y: y1 }),
  ];
}
