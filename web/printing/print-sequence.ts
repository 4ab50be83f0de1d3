// Opening the print dialog over a deck of print pages, and knowing when printing is over.
export const deckSettleTimeoutMs = 5_000;
export const printEndTimeoutMs = 60_000;
const focusGraceMs = 250;

export function waitTwoFrames(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

/**
 * Waits for the first cheque deck to report every page rendered or failed, for 5 s at most.
 * A deck not yet there is waited for too: on a busy machine it can mount later than the
 * frames after its target was set, and printing then would print no page.
 */
export function waitForDeckSettled(timeoutMs = deckSettleTimeoutMs): Promise<void> {
  const settled = () => document.querySelector('[data-print-deck-root="true"]')?.getAttribute("data-print-deck-settled") === "true";
  if (settled()) return Promise.resolve();
  return new Promise((resolve) => {
    const finish = () => {
      observer.disconnect();
      clearTimeout(timer);
      resolve();
    };
    const observer = new MutationObserver(() => {
      if (settled()) finish();
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-print-deck-settled"] });
    const timer = setTimeout(finish, timeoutMs);
  });
}

/** Returns at once: inside the desktop shell the dialog is the shell's, modal for the window. */
export function openPrintDialog(): void {
  if (typeof window === "undefined" || typeof window.print !== "function") {
    throw new Error("Print dialog is unavailable outside the browser runtime.");
  }
  window.print();
}

export interface PrintEndWatch {
  finished: Promise<void>;
  stop: () => void;
}

/**
 * Ends on "afterprint", on the window's focus plus 250 ms, or after 60 s, whichever comes
 * first. Started before the dialog opens, because a browser whose print call blocks has
 * already sent "afterprint" by the time the call returns.
 */
export function watchPrintEnd(timeoutMs = printEndTimeoutMs): PrintEndWatch {
  let stop = () => {};
  const finished = new Promise<void>((resolve) => {
    let done = false;
    const timers: ReturnType<typeof setTimeout>[] = [];
    const end = () => {
      if (done) return;
      done = true;
      window.removeEventListener("afterprint", onAfterPrint);
      window.removeEventListener("focus", onFocus);
      timers.forEach(clearTimeout);
      resolve();
    };
    const onAfterPrint = () => timers.push(setTimeout(end, 0));
    const onFocus = () => timers.push(setTimeout(end, focusGraceMs));
    window.addEventListener("afterprint", onAfterPrint, { once: true });
    window.addEventListener("focus", onFocus, { once: true });
    timers.push(setTimeout(end, timeoutMs));
    stop = end;
  });
  return { finished, stop };
}

export function waitForPrintEnd(timeoutMs = printEndTimeoutMs): Promise<void> {
  return watchPrintEnd(timeoutMs).finished;
}

export interface PrintSequenceSteps {
  /** Marks what to print; the deck appears and starts rendering. */
  setTarget: () => void;
  /** Clears the mark, but only when it is still this sequence's own. */
  clearTarget: () => void;
  /** Cheque decks render their pages first; voucher and cheque-back decks are ready at once. */
  waitForDeck?: boolean;
}

/** Clears the target in every case; a failure (no print dialog) is passed on after that. */
export async function runPrintSequence({ setTarget, clearTarget, waitForDeck = true }: PrintSequenceSteps): Promise<void> {
  try {
    setTarget();
    await waitTwoFrames();
    if (waitForDeck) {
      await waitForDeckSettled();
      await waitTwoFrames();
    }
    const printEnd = watchPrintEnd();
    try {
      openPrintDialog();
    } catch (error) {
      printEnd.stop();
      throw error;
    }
    await printEnd.finished;
  } finally {
    clearTarget();
  }
}
