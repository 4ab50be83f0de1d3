// What the print-deck benchmarks share, in Chromium and in the real window: the bank and
// template of the 500-cheque schedule, the print layouts, and the scripts that time it in
// the page (each runs as it is in either browser).
export const chequeCount = 500;
export const amountEdits = 7;

export const bank = { id: "bench-bank", name: "Bench Bank", source: "user", templateCount: 1 };
const box = (key, x, y, width, visible = true) => ({ key, label: key, x, y, width, height: 0.1, visible });
const chequeImage = `data:image/svg+xml,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="560" height="238"><rect width="560" height="238" fill="#eef4ff"/></svg>',
)}`;
export const template = {
  id: "bench-template",
  name: "Bench Template",
  bankId: bank.id,
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: chequeImage,
  imageWidth: 560,
  imageHeight: 238,
  chequeWidthMm: 148.17,
  chequeHeightMm: 62.97,
  pageWidthMm: 210,
  pageHeightMm: 297,
  offsetLeftMm: 30.92,
  offsetTopMm: 117.02,
  fontSize: 14,
  fields: [
    box("payee", 0.12, 0.3, 0.6),
    box("payee_line_2", 0.05, 0.4, 0.6, false),
    box("amount_words_line_1", 0.12, 0.42, 0.62),
    box("amount_words_line_2", 0.05, 0.52, 0.68),
    box("amount_numbers", 0.74, 0.42, 0.22),
    box("date", 0.72, 0.08, 0.24),
    box("crossing", 0.04, 0.06, 0.28),
    box("memo", 0.05, 0.7, 0.4),
  ],
};

/** Each layout: its label and the print preferences stored for it (null: the template's placement). */
export const layouts = [
  ["template placement (no preferences)", null],
  ["landscape, both flips", { orientation: "landscape", alignment: "top-left", flipHorizontal: true, flipVertical: true }],
  ["portrait, both flips", { orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: true }],
];

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** In the page: times each typed character from its input event to the next frame. */
export function timeEdits() {
  window.__edits = [];
  document.addEventListener(
    "input",
    () => {
      const started = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__edits.push(performance.now() - started), 0));
    },
    true,
  );
}

/** In the page: times Print All to the settled deck and to the print dialog, and the frames drawn until then. */
export function timePrint() {
  // The dialog "closes" only once the deck has settled, so a deck slower than the print
  // sequence's 5 s limit is still timed to the end.
  window.__printed = null;
  window.print = () => {
    window.__printed = performance.now();
    const close = () => (window.__settled !== null ? window.dispatchEvent(new Event("afterprint")) : setTimeout(close, 20));
    close();
  };
  window.__settled = null;
  new MutationObserver(() => {
    const deck = document.querySelector('[data-print-deck-root="true"]');
    if (window.__settled === null && deck?.getAttribute("data-print-deck-settled") === "true") window.__settled = performance.now();
  }).observe(document.body, { subtree: true, attributes: true, childList: true });
  window.__frames = [];
  // Frames are counted until the print dialog is asked for: what the deck does between
  // settling and printing is part of the wait.
  const frame = (time) => {
    if (window.__printed !== null) return;
    window.__frames.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  window.__pressed = null;
  document.addEventListener(
    "click",
    (event) => {
      if (event.target.closest("button")?.textContent === "Print All") window.__pressed = performance.now();
    },
    true,
  );
}

/** In the page, once settled: the figures of the print. */
export function printFigures() {
  // The wait from the last frame to the print dialog counts as a gap too.
  const frames = [...window.__frames, window.__printed];
  let longestGap = 0;
  for (let i = 1; i < frames.length; i += 1) longestGap = Math.max(longestGap, frames[i] - frames[i - 1]);
  return { settleMs: window.__settled - window.__pressed, longestGap, frames: window.__frames.length, dialogMs: window.__printed - window.__pressed };
}

export function figuresLine(label, run, editMs, tableMs, count = chequeCount, settleTargetMs = 1000) {
  return (
    `${label.padEnd(34)} settled ${run.settleMs.toFixed(0).padStart(6)} ms (target < ${settleTargetMs})` +
    `   longest frame gap ${run.longestGap.toFixed(0).padStart(5)} ms (target < 100, ${run.frames} frames)` +
    `   amount edit ${editMs.toFixed(1).padStart(5)} ms (target < 50)` +
    `   print dialog asked for at ${run.dialogMs.toFixed(0)} ms` +
    `   table of ${count} drawn in ${tableMs} ms`
  );
}
