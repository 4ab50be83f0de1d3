import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runPrintSequence, waitForDeckSettled, waitForPrintEnd } from "./print-sequence.ts";

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => setTimeout(() => callback(0), 16));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

function deckElement(settled: boolean) {
  const deck = document.createElement("div");
  deck.setAttribute("data-print-deck-root", "true");
  deck.setAttribute("data-print-deck-settled", String(settled));
  document.body.append(deck);
  return deck;
}

function track(promise: Promise<unknown>) {
  const state = { done: false, error: null as unknown };
  promise.then(
    () => (state.done = true),
    (error) => {
      state.done = true;
      state.error = error;
    },
  );
  return state;
}

describe("waiting for the deck", () => {
  it("goes on as soon as the deck reports settled", async () => {
    const deck = deckElement(false);
    const wait = track(waitForDeckSettled());
    await vi.advanceTimersByTimeAsync(1000);
    expect(wait.done).toBe(false);
    deck.setAttribute("data-print-deck-settled", "true");
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.done).toBe(true);
  });

  it("gives up after 5 seconds", async () => {
    deckElement(false);
    const wait = track(waitForDeckSettled());
    await vi.advanceTimersByTimeAsync(4999);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.done).toBe(true);
  });

  it("does not wait with a settled deck", async () => {
    deckElement(true);
    const wait = track(waitForDeckSettled());
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.done).toBe(true);
  });

  it("waits for a deck that mounts after the wait began, until it settles", async () => {
    const wait = track(waitForDeckSettled());
    await vi.advanceTimersByTimeAsync(100);
    expect(wait.done).toBe(false);
    const deck = deckElement(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(wait.done).toBe(false);
    deck.setAttribute("data-print-deck-settled", "true");
    await vi.advanceTimersByTimeAsync(0);
    expect(wait.done).toBe(true);
  });
});

describe("waiting for the end of printing", () => {
  it.each([
    ["afterprint", "afterprint", 0],
    ["focus plus 250 ms", "focus", 250],
  ])("ends on %s and leaves nothing behind", async (_, event, delay) => {
    const wait = track(waitForPrintEnd());
    window.dispatchEvent(new Event(event));
    if (delay > 0) {
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(wait.done).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.done).toBe(true);
    window.dispatchEvent(new Event("afterprint"));
    window.dispatchEvent(new Event("focus"));
    expect(vi.getTimerCount()).toBe(0);
  });

  it("ends after 60 seconds when the dialog reports nothing", async () => {
    const wait = track(waitForPrintEnd());
    await vi.advanceTimersByTimeAsync(59_999);
    expect(wait.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(wait.done).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("print sequence", () => {
  it("sets the target, waits for the deck, prints, and clears after printing", async () => {
    const log: string[] = [];
    let deck: HTMLElement | null = null;
    vi.stubGlobal("print", () => log.push(`print settled=${deck?.getAttribute("data-print-deck-settled")}`));
    const sequence = track(
      runPrintSequence({
        setTarget: () => {
          log.push("set");
          deck = deckElement(false);
          setTimeout(() => deck!.setAttribute("data-print-deck-settled", "true"), 400);
        },
        clearTarget: () => log.push("clear"),
      }),
    );
    await vi.advanceTimersByTimeAsync(399);
    expect(log).toEqual(["set"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["set"]);
    await vi.advanceTimersByTimeAsync(32);
    expect(log).toEqual(["set", "print settled=true"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sequence.done).toBe(false);
    window.dispatchEvent(new Event("afterprint"));
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["set", "print settled=true", "clear"]);
    expect(sequence).toEqual({ done: true, error: null });
  });

  it("ends at once when a blocking print call has already sent afterprint", async () => {
    const clear = vi.fn();
    vi.stubGlobal("print", () => window.dispatchEvent(new Event("afterprint")));
    const sequence = track(runPrintSequence({ setTarget: () => {}, clearTarget: clear, waitForDeck: false }));
    await vi.advanceTimersByTimeAsync(40);
    expect(sequence.done).toBe(true);
    expect(clear).toHaveBeenCalledTimes(1);
  });

  it("clears the target and reports the failure when there is no print dialog", async () => {
    const clear = vi.fn();
    vi.stubGlobal("print", undefined);
    // No deck ever mounts here: the sequence waits the deck's 5 s for it, then goes on.
    const sequence = track(runPrintSequence({ setTarget: () => {}, clearTarget: clear }));
    await vi.advanceTimersByTimeAsync(5_100);
    expect((sequence.error as Error).message).toBe("Print dialog is unavailable outside the browser runtime.");
    expect(clear).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});
