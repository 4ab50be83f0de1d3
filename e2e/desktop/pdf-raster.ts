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
