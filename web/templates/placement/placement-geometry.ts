// Stage sizes, box moves and corner resizes of the field-placement stages. Boxes are
// stored as fractions of the template image; on a stage they are stage pixels.
import { ptToPx } from "../../app/cheque-maths/line-fit.ts";

export interface StageRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface StageSize {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export type Corner = "top-left" | "top-right" | "bottom-right" | "bottom-left";
export const corners: readonly Corner[] = ["top-left", "top-right", "bottom-right", "bottom-left"];

export const narrowestStage = 720;
export const widestStage = 1000;
// A template that records no usable size is drawn at the size most cheque images have.
export const fallbackImageSize: StageSize = { width: 560, height: 238 };

export const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);
const isSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/** Stage width for a measured container; 720 until it is measured. */
export function placementStageWidth(containerWidth: number | null | undefined): number {
  if (typeof containerWidth !== "number" || !Number.isFinite(containerWidth)) return narrowestStage;
  return Math.max(narrowestStage, Math.min(Math.floor(containerWidth), widestStage));
}

/**
 * The image size the stage is proportioned by: the template's own when both values are
 * usable, else the loaded image's natural size, else 560 × 238, so nothing divides by a
 * size of zero or less.
 */
export function usableImageSize(
  stored: { width: unknown; height: unknown },
  loaded?: { width: number; height: number } | null,
): StageSize {
  if (isSize(stored.width) && isSize(stored.height)) return { width: stored.width, height: stored.height };
  if (loaded && isSize(loaded.width) && isSize(loaded.height)) return { width: loaded.width, height: loaded.height };
  return fallbackImageSize;
}

/** Stage height and the scale from template-image pixels to stage pixels. */
export function stageFor(stageWidth: number, image: StageSize): StageSize & { scale: number } {
  return {
    width: stageWidth,
    height: Math.round(stageWidth / (image.width / image.height)),
    scale: stageWidth / image.width,
  };
}

export interface BoxFractions {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function fractionsToRect(box: BoxFractions, stage: StageSize): StageRect {
  return { left: box.x * stage.width, top: box.y * stage.height, width: box.width * stage.width, height: box.height * stage.height };
}

export function rectToFractions(rect: StageRect, stage: StageSize): BoxFractions {
  return { x: rect.left / stage.width, y: rect.top / stage.height, width: rect.width / stage.width, height: rect.height / stage.height };
}

/** Where a dragged box may sit: wholly on the stage, or at its top-left when it is larger. */
export function boundBoxPosition(position: Point, box: { width: number; height: number }, stage: StageSize): Point {
  return {
    x: clamp(position.x, 0, Math.max(stage.width - box.width, 0)),
    y: clamp(position.y, 0, Math.max(stage.height - box.height, 0)),
  };
}

/** The stored place of a box dropped at a stage position. */
export function droppedPosition(position: Point, stage: StageSize): { x: number; y: number } {
  return { x: clamp(position.x / stage.width, 0, 1), y: clamp(position.y / stage.height, 0, 1) };
}

export function boundToStage(point: Point, stage: StageSize): Point {
  return { x: clamp(point.x, 0, stage.width), y: clamp(point.y, 0, stage.height) };
}

export interface MinimumBox {
  width: number;
  height: number;
}

/**
 * The box that a corner handle dragged to `pointer` proposes, the opposite corner staying
 * put; sizes are then held to the minimum and the stage, and the box kept on the stage.
 * A clamped size does not move the proposed left or top.
 */
export function resizeFromCorner(corner: Corner, pointer: Point, rect: StageRect, stage: StageSize, minimum: MinimumBox): StageRect {
  const right = rect.left + rect.width;
  const bottom = rect.top + rect.height;
  const { x: px, y: py } = pointer;
  const proposed: Record<Corner, StageRect> = {
    "top-left": { left: px, top: py, width: right - px, height: bottom - py },
    "top-right": { left: rect.left, top: py, width: px - rect.left, height: bottom - py },
    "bottom-right": { left: rect.left, top: rect.top, width: px - rect.left, height: py - rect.top },
    "bottom-left": { left: px, top: rect.top, width: right - px, height: py - rect.top },
  };
  const next = proposed[corner];
  const width = clamp(next.width, minimum.width, stage.width);
  const height = clamp(next.height, minimum.height, stage.height);
  return {
    left: clamp(next.left, 0, Math.max(stage.width - width, 0)),
    top: clamp(next.top, 0, Math.max(stage.height - height, 0)),
    width,
    height,
  };
}

export function cornerPoint(corner: Corner, rect: StageRect): Point {
  const right = rect.left + rect.width;
  const bottom = rect.top + rect.height;
  if (corner === "top-left") return { x: rect.left, y: rect.top };
  if (corner === "top-right") return { x: right, y: rect.top };
  if (corner === "bottom-right") return { x: right, y: bottom };
  return { x: rect.left, y: bottom };
}

/**
 * The smallest box a handle may make: wide enough for a few letters and tall enough for
 * its text. The override editor allows narrower, lower boxes than the creator.
 */
export function minimumBox(kind: "override" | "creator", fontSizePt: number, scale: number): MinimumBox {
  const textHeight = ptToPx(fontSizePt) * scale + 10 * scale;
  return kind === "override" ? { width: 36, height: Math.max(textHeight, 20) } : { width: 60, height: Math.max(textHeight, 26) };
}

/** Text sizes, default or per box, stay within 8..36 points. */
export const clampFontSize = (size: number) => clamp(size, 8, 36);
