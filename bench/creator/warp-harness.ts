// Runs in Chromium: a 6000 × 4000 photo, and one preview render per corner-drag step —
// the warp onto the 560-pixel output from the pre-scaled copy the creator keeps, and the
// same warp from the full photo as the peer.
import { scaledCopy } from "../../web/templates/creator/working-image.ts";
import { boundsCorners, outputSize, outputWidth, warpQuad, type Quad } from "../../web/templates/creator/straightening.ts";

function photo(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, "#f3efe6");
  gradient.addColorStop(1, "#c9d4e8");
  context.fillStyle = gradient;
  context.fillRect(0, 0, width, height);
  context.fillStyle = "#22314f";
  for (let line = 0; line < 60; line += 1) context.fillRect(300, 200 + line * 60, width - 600, 4);
  return canvas;
}

const scaleQuad = (quad: Quad, factor: number): Quad => ({
  tl: { x: quad.tl.x * factor, y: quad.tl.y * factor },
  tr: { x: quad.tr.x * factor, y: quad.tr.y * factor },
  br: { x: quad.br.x * factor, y: quad.br.y * factor },
  bl: { x: quad.bl.x * factor, y: quad.bl.y * factor },
});

function measure(source: CanvasImageSource & { width: number; height: number }, fullWidth: number, steps: number) {
  const output = document.createElement("canvas");
  const context = output.getContext("2d")!;
  const times: number[] = [];
  const start = boundsCorners({ x: 0, y: 0, width: 6000, height: 4000 });
  for (let step = 0; step < steps; step += 1) {
    // The top-left corner dragged inwards a little at each step.
    const quad = { ...start, tl: { x: 400 + step * 7, y: 300 + step * 5 } };
    const size = outputSize(quad);
    const begin = performance.now();
    output.width = size.width;
    output.height = size.height;
    warpQuad(context, source, scaleQuad(quad, source.width / fullWidth));
    // Reading one pixel waits for the drawing to finish.
    context.getImageData(0, 0, 1, 1);
    times.push(performance.now() - begin);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)]!, p95: times[Math.floor(times.length * 0.95)]! };
}

(window as unknown as { runWarpBench: (steps: number) => unknown }).runWarpBench = (steps: number) => {
  const full = photo(6000, 4000);
  const copyStart = performance.now();
  const copy = scaledCopy(full, 2 * outputWidth);
  const copyMs = performance.now() - copyStart;
  return { copyMs, creator: measure(copy, 6000, steps), fullPhoto: measure(full, 6000, Math.max(5, Math.floor(steps / 4))) };
};
