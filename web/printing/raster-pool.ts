// Paints print pages on a few worker threads, in parallel and off the main thread; where
// workers cannot paint (no canvas or fonts there) or one fails to start, the page paints
// them itself.
import { renderChequeImage, type ChequeDrawing } from "./cheque-raster.ts";
import type { RasterAnswer, RasterRequest } from "./raster-worker.ts";

interface Painter {
  worker: Worker;
  alive: boolean;
  ready: Promise<boolean>;
  waiting: Map<number, { resolve: (url: string) => void; reject: (error: Error) => void }>;
}

const painterCount = Math.max(1, Math.min(8, (typeof navigator !== "undefined" ? navigator.hardwareConcurrency : 2) - 1));
let painters: Painter[] | null = null;
let nextPainter = 0;
let nextId = 0;

function startPainter(): Painter {
  const worker = new Worker(new URL("./raster-worker.ts", import.meta.url), { type: "module" });
  const waiting: Painter["waiting"] = new Map();
  const painter = { worker, alive: true, waiting } as Painter;
  painter.ready = new Promise<boolean>((resolve) => {
    worker.onmessage = (event: MessageEvent<RasterAnswer>) => {
      const answer = event.data;
      if (answer.kind === "ready" || answer.kind === "unable") {
        resolve(answer.kind === "ready");
        return;
      }
      const request = waiting.get(answer.id);
      waiting.delete(answer.id);
      if (answer.kind === "page") request?.resolve(URL.createObjectURL(answer.blob));
      else request?.reject(new Error(answer.error));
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

/** How many pages are worth asking for at once. */
export function pagesAtOnce(): number {
  return workersCanPaint() ? painterCount * 2 : 4;
}

/** One print page as an object URL of a PNG blob (the caller revokes it). */
export async function paintPrintPage(drawing: ChequeDrawing): Promise<string> {
  const onThePage = () =>
    renderChequeImage(drawing.template, drawing.cheque, {
      printableFieldVisibility: drawing.printableFieldVisibility,
      includeBackgroundImage: false,
      printPreferences: drawing.printPreferences,
    });
  if (!workersCanPaint()) return onThePage();
  painters ??= Array.from({ length: painterCount }, startPainter);
  const painter = painters[nextPainter];
  nextPainter = (nextPainter + 1) % painters.length;
  if (!(await painter.ready) || !painter.alive) return onThePage();
  nextId += 1;
  const id = nextId;
  return new Promise<string>((resolve, reject) => {
    painter.waiting.set(id, { resolve, reject });
    painter.worker.postMessage({ id, drawing } satisfies RasterRequest);
  });
}
