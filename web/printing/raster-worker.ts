// A print-page painter off the main thread: draws cheque pages on its own canvas, in the
// cheque font loaded here, and hands back each page's pieces as object URLs of PNG blobs,
// which it revokes when asked. It says first whether it can, so the page paints the pages itself where a worker
// has no canvas or fonts.
import latinExtUrl from "@fontsource-variable/space-grotesk/files/space-grotesk-latin-ext-wght-normal.woff2?url";
import latinUrl from "@fontsource-variable/space-grotesk/files/space-grotesk-latin-wght-normal.woff2?url";
import vietnameseUrl from "@fontsource-variable/space-grotesk/files/space-grotesk-vietnamese-wght-normal.woff2?url";
import type { DrawingTemplate } from "./cheque-fields.ts";
import { drawChequeRaster, rasterSize, type ChequeDrawing } from "./cheque-raster.ts";
import { chequeFont, chequeFontFamily } from "../app/cheque-maths/line-fit.ts";
import { canvasPagePieces, type PageImage } from "./page-png.ts";

/** A page's drawing less its template, which the painter was sent once before. */
export type PageOfTemplate = Omit<ChequeDrawing, "template">;
export type RasterRequest =
  | { kind: "warm"; width: number; height: number }
  | { kind: "template"; template: DrawingTemplate }
  | { kind: "paint"; id: number; page: PageOfTemplate }
  | { kind: "release"; urls: string[] };
export type RasterAnswer =
  | { kind: "ready" }
  | { kind: "unable"; reason: string }
  | { kind: "page"; id: number; image: PageImage }
  | { kind: "failed"; id: number; error: string };

// The same faces as the page's style sheet, each for its own characters.
const faces = [
  { url: latinUrl, unicodeRange: "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD" },
  { url: latinExtUrl, unicodeRange: "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF" },
  { url: vietnameseUrl, unicodeRange: "U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,U+0300-0301,U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB" },
];

const scope = self as unknown as {
  fonts?: FontFaceSet;
  postMessage(message: RasterAnswer): void;
  onmessage: ((event: MessageEvent<RasterRequest>) => void) | null;
};
const post = (answer: RasterAnswer) => scope.postMessage(answer);

async function prepare(): Promise<void> {
  if (typeof OffscreenCanvas === "undefined" || !scope.fonts || typeof FontFace === "undefined") {
    throw new Error("no canvas or fonts in workers");
  }
  const loaded = faces.map((face) => {
    const fontFace = new FontFace(chequeFontFamily, `url(${face.url})`, { weight: "300 700", unicodeRange: face.unicodeRange });
    scope.fonts!.add(fontFace);
    return fontFace.load();
  });
  await Promise.all(loaded);
  if (!scope.fonts.check(chequeFont(16), "0")) throw new Error("the cheque font did not load");
  if (!new OffscreenCanvas(1, 1).getContext("2d")) throw new Error("no canvas context");
}

// One canvas for every page of one size: a fresh one costs more than drawing the page.
let pageCanvas: OffscreenCanvasRenderingContext2D | null = null;

function canvasOfSize(width: number, height: number): OffscreenCanvasRenderingContext2D {
  if (pageCanvas?.canvas.width !== width || pageCanvas.canvas.height !== height) {
    // Every page is read back: a canvas kept in memory draws and reads a page in a tenth of
    // the time of one on the graphics process (WebKitGTK), with the glyphs in the same places.
    const context = new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
    if (!context) throw new Error("Failed to create cheque print canvas context.");
    pageCanvas = context;
  }
  return pageCanvas;
}

// A page's canvas made ahead, with a glyph drawn and read back; every page fills the whole
// canvas first, so the glyph never shows.
function warm(width: number, height: number): void {
  try {
    const context = canvasOfSize(width, height);
    context.font = chequeFont(16);
    context.fillText("0", 0, 0);
    context.getImageData(0, 0, 1, 1);
  } catch {
    // The first page tells what went wrong.
  }
}

function paint(id: number, drawing: ChequeDrawing): void {
  try {
    const { width, height } = rasterSize(drawing.template, drawing.printPreferences);
    const context = canvasOfSize(width, height);
    // The page fills the whole canvas first, so nothing of the last page shows through.
    context.save();
    const inked = drawChequeRaster(context, drawing);
    context.restore();
    const pieces = canvasPagePieces(context, width, height, inked).map(({ rect, png }) => ({ rect, url: URL.createObjectURL(png) }));
    post({ kind: "page", id, image: { width, height, pieces } });
  } catch (error) {
    post({ kind: "failed", id, error: error instanceof Error ? error.message : String(error) });
  }
}

const ready = prepare().then(
  () => post({ kind: "ready" }),
  (error: unknown) => post({ kind: "unable", reason: error instanceof Error ? error.message : String(error) }),
);

// The template of the pages that follow: sent once, not with every page.
let template: DrawingTemplate | null = null;

scope.onmessage = (event: MessageEvent<RasterRequest>) => {
  const request = event.data;
  if (request.kind === "release") request.urls.forEach((url) => URL.revokeObjectURL(url));
  else if (request.kind === "template") template = request.template;
  else if (request.kind === "warm") void ready.then(() => warm(request.width, request.height), () => {});
  else {
    const drawing = { ...request.page, template: template! };
    void ready.then(() => paint(request.id, drawing));
  }
};
