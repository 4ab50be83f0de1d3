// Where a cheque sits on the printer's page: its size in millimetres, the page size, its
// offsets, and how this computer's print preferences turn and move it.
import type { ChequeTemplate } from "../app/common/records.ts";
import { cssPixelsPerInch } from "../app/cheque-maths/line-fit.ts";
import type { PrintAlignment, PrintPreferences } from "../print-preferences/print-preferences.ts";

export const millimetresPerInch = 25.4;
export const defaultPageWidthMm = 210;
export const defaultPageHeightMm = 297;

export type GeometryTemplate = Pick<
  ChequeTemplate,
  | "imageWidth"
  | "imageHeight"
  | "chequeWidthMm"
  | "chequeHeightMm"
  | "pageWidthMm"
  | "pageHeightMm"
  | "offsetLeftMm"
  | "offsetTopMm"
>;

export interface ChequeGeometry {
  chequeWidthMm: number;
  chequeHeightMm: number;
  pageWidthMm: number;
  pageHeightMm: number;
  offsetLeftMm: number;
  offsetTopMm: number;
  chequeWidthPx: number;
  chequeHeightPx: number;
}

export interface PrintLayout extends ChequeGeometry {
  // The cheque's own size before any turn; the inherited sizes are what it takes on the page.
  contentWidthMm: number;
  contentHeightMm: number;
  rotationDeg: 0 | 90;
  flipHorizontal: boolean;
  flipVertical: boolean;
}

// The epsilon keeps halves such as 91.35 from rounding down through binary error.
const round2 = (value: number) => Math.round((value + Number.EPSILON) * 100) / 100;
const isSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;
const isOffset = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const mmToPx = (mm: number) => (mm / millimetresPerInch) * cssPixelsPerInch;

export function pxToMm(px: number): number {
  return round2((px / cssPixelsPerInch) * millimetresPerInch);
}

export function chequeGeometry(template: GeometryTemplate): ChequeGeometry {
  const chequeWidthMm = isSize(template.chequeWidthMm) ? template.chequeWidthMm : pxToMm(template.imageWidth);
  const chequeHeightMm = isSize(template.chequeHeightMm) ? template.chequeHeightMm : pxToMm(template.imageHeight);
  const pageWidthMm = isSize(template.pageWidthMm) ? template.pageWidthMm : defaultPageWidthMm;
  const pageHeightMm = isSize(template.pageHeightMm) ? template.pageHeightMm : defaultPageHeightMm;
  // A stored offset of 0 or less is a deliberate placement, never a request to centre.
  const offsetLeftMm = isOffset(template.offsetLeftMm)
    ? template.offsetLeftMm
    : round2(Math.max((pageWidthMm - chequeWidthMm) / 2, 0));
  const offsetTopMm = isOffset(template.offsetTopMm)
    ? template.offsetTopMm
    : round2(Math.max((pageHeightMm - chequeHeightMm) / 2, 0));
  return {
    chequeWidthMm,
    chequeHeightMm,
    pageWidthMm,
    pageHeightMm,
    offsetLeftMm,
    offsetTopMm,
    chequeWidthPx: mmToPx(chequeWidthMm),
    chequeHeightPx: mmToPx(chequeHeightMm),
  };
}

/** Millimetres from the page's left or top edge; there is no vertical centring. */
export function alignmentOffset(
  alignment: PrintAlignment | string,
  axis: "horizontal" | "vertical",
  pageSizeMm: number,
  chequeSizeMm: number,
): number {
  const free = Math.max(pageSizeMm - chequeSizeMm, 0);
  if (axis === "horizontal") {
    if (alignment.endsWith("left")) return 0;
    if (alignment.endsWith("center")) return round2(free / 2);
    return round2(free);
  }
  return alignment.startsWith("top") ? 0 : round2(free);
}

/**
 * Without preferences the template's own offsets place the cheque, unturned. With them,
 * "portrait" turns it a quarter turn and the alignment alone places it.
 */
export function printLayout(template: GeometryTemplate, preferences: PrintPreferences | null | undefined): PrintLayout {
  const geometry = chequeGeometry(template);
  const contentWidthMm = geometry.chequeWidthMm;
  const contentHeightMm = geometry.chequeHeightMm;
  if (!preferences) {
    return { ...geometry, contentWidthMm, contentHeightMm, rotationDeg: 0, flipHorizontal: false, flipVertical: false };
  }
  const turned = preferences.orientation === "portrait";
  const placedWidthMm = turned ? contentHeightMm : contentWidthMm;
  const placedHeightMm = turned ? contentWidthMm : contentHeightMm;
  return {
    chequeWidthMm: placedWidthMm,
    chequeHeightMm: placedHeightMm,
    pageWidthMm: geometry.pageWidthMm,
    pageHeightMm: geometry.pageHeightMm,
    offsetLeftMm: alignmentOffset(preferences.alignment, "horizontal", geometry.pageWidthMm, placedWidthMm),
    offsetTopMm: alignmentOffset(preferences.alignment, "vertical", geometry.pageHeightMm, placedHeightMm),
    chequeWidthPx: mmToPx(placedWidthMm),
    chequeHeightPx: mmToPx(placedHeightMm),
    contentWidthMm,
    contentHeightMm,
    rotationDeg: turned ? 90 : 0,
    flipHorizontal: preferences.flipHorizontal,
    flipVertical: preferences.flipVertical,
  };
}
