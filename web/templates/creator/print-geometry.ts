// The printed size of a cheque leaf in millimetres, proposed from image pixels and
// resolution, and where it sits centred on the template's A4 page.
export interface PrintGeometry {
  chequeWidthMm: number;
  chequeHeightMm: number;
}

export const a4WidthMm = 210;
export const a4HeightMm = 297;
const millimetresPerInch = 25.4;
export const fallbackDpi = 96;

// The epsilon keeps halves such as 30.915 from rounding down through binary error.
const round2 = (value: number) => Math.round((value + Number.EPSILON) * 100) / 100;
const usableDpi = (dpi: number | null | undefined, fallback: number) => (typeof dpi === "number" && Number.isFinite(dpi) && dpi > 0 ? dpi : fallback);

export function pxToMmAtDpi(pixels: number, dpi: number = fallbackDpi): number {
  return round2((pixels / dpi) * millimetresPerInch);
}

export function chequeSizeFromImage(
  width: number,
  height: number,
  dpiX: number | null | undefined,
  dpiY: number | null | undefined,
  fallback: number = fallbackDpi,
): PrintGeometry {
  return {
    chequeWidthMm: pxToMmAtDpi(width, usableDpi(dpiX, fallback)),
    chequeHeightMm: pxToMmAtDpi(height, usableDpi(dpiY, fallback)),
  };
}

export function centredOffsets(geometry: PrintGeometry): { left: number; top: number } {
  return {
    left: round2(Math.max((a4WidthMm - geometry.chequeWidthMm) / 2, 0)),
    top: round2(Math.max((a4HeightMm - geometry.chequeHeightMm) / 2, 0)),
  };
}

/** A typed size: never negative, and 0 for text that is not a number. */
export function typedMillimetres(text: string): number {
  const value = text.trim() === "" ? Number.NaN : Number(text);
  return Number.isFinite(value) ? Math.max(value, 0) : 0;
}

export const isPrintableGeometry = (geometry: PrintGeometry) => geometry.chequeWidthMm > 0 && geometry.chequeHeightMm > 0;
