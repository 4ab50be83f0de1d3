// One page of a printed PDF as grey levels, rendered by pdftoppm; the print tests measure
// where ink lands on it.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

export interface GreyPage {
  width: number;
  height: number;
  // 0 (black) to 255 (white) at pixel (x, y).
  grey(x: number, y: number): number;
}

// Renders page `page` (from 1) at `pixelsPerMm`, writing `<prefix>.pgm` on the way.
export function renderGreyPage(pdf: string, prefix: string, page: number, pixelsPerMm: number): GreyPage {
  const resolution = String(pixelsPerMm * 25.4);
  execFileSync("pdftoppm", ["-r", resolution, "-gray", "-singlefile", "-f", String(page), "-l", String(page), pdf, prefix]);
  const image = readFileSync(`${prefix}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(image.subarray(0, 32).toString("latin1"));
  if (!header) throw new Error("pdftoppm wrote no greyscale image");
  const [width, height, offset] = [Number(header[1]), Number(header[2]), header[0].length];
  return { width, height, grey: (x, y) => image[offset + y * width + x]! };
}

/** A rectangle on the sheet, in millimetres from its top-left corner. */
export interface MmBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Any pixel darker than this is ink: anti-aliased edges of dark ink, not faint grey rules. */
export const inkGrey = 160;

/** The pages of a PDF as ink maps at `pixelsPerMm` (10 resolves 0.1 mm). */
export function readInk(pdf: string, prefix: string, page: number, pixelsPerMm = 10) {
  const { width, height, grey } = renderGreyPage(pdf, prefix, page, pixelsPerMm);
  const pixels = (box: MmBox) => ({
    left: Math.max(0, Math.floor(box.left * pixelsPerMm)),
    top: Math.max(0, Math.floor(box.top * pixelsPerMm)),
    right: Math.min(width, Math.ceil(box.right * pixelsPerMm)),
    bottom: Math.min(height, Math.ceil(box.bottom * pixelsPerMm)),
  });
  const whole: MmBox = { left: 0, top: 0, right: width / pixelsPerMm, bottom: height / pixelsPerMm };
  return {
    widthMm: width / pixelsPerMm,
    heightMm: height / pixelsPerMm,
    /** The box around all ink inside `within` (the whole sheet when absent), or null. */
    box(within: MmBox = whole, darkerThan = inkGrey): MmBox | null {
      const area = pixels(within);
      let found: MmBox | null = null;
      for (let y = area.top; y < area.bottom; y += 1) {
        for (let x = area.left; x < area.right; x += 1) {
          if (grey(x, y) >= darkerThan) continue;
          found = found
            ? { left: Math.min(found.left, x), top: Math.min(found.top, y), right: Math.max(found.right, x + 1), bottom: Math.max(found.bottom, y + 1) }
            : { left: x, top: y, right: x + 1, bottom: y + 1 };
        }
      }
      return found && { left: found.left / pixelsPerMm, top: found.top / pixelsPerMm, right: found.right / pixelsPerMm, bottom: found.bottom / pixelsPerMm };
    },
    /** Marked pixels (any shade off white, faint rules included) outside every one of `allowed`. */
    strayMarks(allowed: readonly MmBox[], darkerThan = 250): { count: number; first: MmBox | null } {
      const areas = allowed.map(pixels);
      let count = 0;
      let first: MmBox | null = null;
      for (let y = 0; y < height; y += 1) {
        for (let x = 0; x < width; x += 1) {
          if (grey(x, y) >= darkerThan) continue;
          if (areas.some((area) => x >= area.left && x < area.right && y >= area.top && y < area.bottom)) continue;
          count += 1;
          first ??= { left: x / pixelsPerMm, top: y / pixelsPerMm, right: (x + 1) / pixelsPerMm, bottom: (y + 1) / pixelsPerMm };
        }
      }
      return { count, first };
    },
  };
}
