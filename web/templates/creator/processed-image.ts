// What the layout step hands the creator: the straightened image and the image it was
// made from, with the printed size the corners propose.
import { chequeSizeFromImage, fallbackDpi, type PrintGeometry } from "./print-geometry.ts";

export interface ImageMetadata {
  width: number | null;
  height: number | null;
  dpiX: number | null;
  dpiY: number | null;
}

export interface ProcessedImage {
  url: string;
  file?: File | null;
  width: number;
  height: number;
  dpiX?: number | null;
  dpiY?: number | null;
  originalUrl?: string | null;
  originalFile?: File | null;
  originalWidth?: number | null;
  originalHeight?: number | null;
  originalDpiX?: number | null;
  originalDpiY?: number | null;
  // The cheque's size as the quad shows it, at the source image's resolution.
  proposedSize?: PrintGeometry;
  // A corner was moved, the image turned or a file chosen since the step opened.
  layoutChanged?: boolean;
}

/** The printed size a processed image proposes: the quad's when known, else the whole source image's. */
export function imageChequeSize(image: ProcessedImage): PrintGeometry {
  if (image.proposedSize) return image.proposedSize;
  return chequeSizeFromImage(
    image.originalWidth ?? image.width,
    image.originalHeight ?? image.height,
    image.originalDpiX ?? image.dpiX,
    image.originalDpiY ?? image.dpiY,
    fallbackDpi,
  );
}

export const isObjectUrl = (url: string | null | undefined) => typeof url === "string" && url.startsWith("blob:");
