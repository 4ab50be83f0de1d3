// Paints print pages on a few worker threads, in parallel and off the main thread; where
// workers cannot paint (no canvas or fonts there) or one fails to start, the page paints
// them itself. A worker hands back object URLs it made itself (making one costs the main
// thread about a millisecond, which for a long deck was most of its time) and revokes them
// when the page is released.
import type { DrawingTemplate } from "./cheque-fields.ts";
import { rasterSize, renderChequeImage, type ChequeDrawing, type SizedTemplate } from "./cheque-raster.ts";
import type { PrintPreferences } from "../print-preferences/print-preferences.ts";
import type { RasterAnswer, RasterRequest } from "./raster-worker.ts";
import { wholePageImage, type PageImage } from "./page-png.ts";

interface Painter {
  worker: Worker;
  alive: boolean;
  /** The template last sent, which the pages that follow are drawn on. */
  template: DrawingTemplate | null;
  ready: Promise<boolean>;
  waiting: Map<number, { resolve: (image: PageImage) => void; reject: (error: Error) => void }>;
}

const painterCount = Math.max(1, Math.min(8, (typeof navigator !== "undefined" ? navigator.hardwareConcurrency : 2) - 1));
let painters: Painter[] | null = null;
let nextPainter = 0;
let nextId = 0;
const painterOfPage = new Map<PageImage, Painter>();

function startPainter(): Painter {
  const worker = new Worker(new URL("./raster-worker.ts", import.meta.url), { type: "module" });
  const waiting: Painter["waiting"] = new Map();
  const painter = { worker, alive: true, template: null, waiting } as Painter;
  painter.ready = new Promise<boolean>((resolve) => {
    worker.onmessage = (event: MessageEvent<RasterAnswer>) => {
      const answer = event.data;
      if (answer.kind === "ready" || answer.kind === "unable") {
        resolve(answer.kind === "ready");
        return;
      }
      const request = waiting.get(answer.id);
      waiting.delete(answer.id);
      if (answer.kind === "page") {
        painterOfPage.set(answer.image, painter);
        request?.resolve(answer.image);
      } else request?.reject(new Error(answer.error));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      painter.alive = false;
      resolve(false);
      for (const request of waiting.values()) request.reject(new Error("The print page painter stopped."));
      waiting.clear();
    };
  });
  return painter;
}

function workersCanPaint(): boolean {
  return typeof Worker !== "undefined" && typeof OffscreenCanvas !== "undefined";
}

/**
 * Starts the painters and their fonts ahead of the first page, so pressing Print remains
 * the only wait. Given the size pages will have, each painter also makes its canvas of
 * that size and draws a glyph on it (a fresh canvas and its first drawing cost more than
 * a page). Paints no page.
 */
export function startPrintPainters(pagesOf?: SizedTemplate, printPreferences?: PrintPreferences | null): void {
  if (!workersCanPaint()) return;
  painters ??= Array.from({ length: painterCount }, startPainter);
  if (!pagesOf) return;
  const { width, height } = rasterSize(pagesOf, printPreferences);
  for (const painter of painters) painter.worker.postMessage({ kind: "warm", width, height } satisfies RasterRequest);
}

/** How many pages are worth asking for at once. */
export function pagesAtOnce(): number {
  return workersCanPaint() ? painterCount * 2 : 4;
}

/** One print page as object URLs of PNG blobs; give it back with `releasePrintPage`. */
export async function paintPrintPage(drawing: ChequeDrawing): Promise<PageImage> {
  const onThePage = async () =>
    wholePageImage(
      await renderChequeImage(drawing.template, drawing.cheque, {
        printableFieldVisibility: drawing.printableFieldVisibility,
        includeBackgroundImage: false,
        printPreferences: drawing.printPreferences,
      }),
    );
  startPrintPainters();
  if (!painters) return onThePage();
  const painter = painters[nextPainter];
  nextPainter = (nextPainter + 1) % painters.length;
  if (!(await painter.ready) || !painter.alive) return onThePage();
  nextId += 1;
  const id = nextId;
  const { template, ...page } = drawing;
  if (painter.template !== template) {
    // Without its image, which the painter never draws and which can be large.
    painter.worker.postMessage({ kind: "template", template: { ...template, imageUrl: "" } } satisfies RasterRequest);
    painter.template = template;
  }
  return new Promise<PageImage>((resolve, reject) => {
    painter.waiting.set(id, { resolve, reject });
    painter.worker.postMessage({ kind: "paint", id, page } satisfies RasterRequest);
  });
}

/** Frees a page from `paintPrintPage`: its maker revokes its URLs. */
export function releasePrintPage(image: PageImage): void {
  const painter = painterOfPage.get(image);
  painterOfPage.delete(image);
  const urls = image.pieces.map((piece) => piece.url);
  // A stopped painter's URLs went with it.
  if (painter) {
    if (painter.alive) painter.worker.postMessage({ kind: "release", urls } satisfies RasterRequest);
  } else {
    for (const url of urls) if (url.startsWith("blob:")) URL.revokeObjectURL(url);
  }
}
