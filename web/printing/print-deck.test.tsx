import { act, cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TemplateField } from "../app/common/records.ts";
import { useChequePrintTarget } from "./cheque-print-target.ts";
import type { ChequeTexts } from "./cheque-fields.ts";
import { renderChequeImage } from "./cheque-raster.ts";
import { chequeRequestKey, PrintDeck, type DeckTemplate, type PrintTarget } from "./print-deck.tsx";
import { savePrintPreferences } from "../print-preferences/print-preferences.ts";

vi.mock("./cheque-raster.ts", () => ({ renderChequeImage: vi.fn() }));
const raster = vi.mocked(renderChequeImage);

// Each raster call waits until the test settles it, so the order of results is the test's.
let pending: { cheque: ChequeTexts; resolve: (url: string) => void; reject: (error: Error) => void }[] = [];
beforeEach(() => {
  localStorage.clear();
  pending = [];
  raster.mockReset();
  raster.mockImplementation(
    (_template, cheque) => new Promise((resolve, reject) => pending.push({ cheque, resolve, reject })),
  );
});
afterEach(cleanup);

const field = (key: string, x: number, y: number): TemplateField => ({ key, label: key, x, y, width: 0.3, height: 0.1, visible: true });
const template: DeckTemplate = {
  id: "tpl-1",
  name: "Test bank",
  imageUrl: "cheque.png",
  imageWidth: 756,
  imageHeight: 340,
  chequeWidthMm: 200,
  chequeHeightMm: 90,
  offsetLeftMm: 3,
  offsetTopMm: 4,
  fontSize: 12,
  fields: [field("payee", 0.1, 0.2), field("amount_numbers", 0.7, 0.2)],
};
const cheque = (index: number, payee: string): ChequeTexts => ({
  id: `repeat-${index}`,
  payee,
  date: "05/03/2026",
  amount: "100.00",
  amountWordsLine1: "One Hundred",
  amountWordsLine2: "",
  crossing: "no_crossing",
  memo: "",
});
const cheques = [cheque(0, "Ali"), cheque(1, "Badr"), cheque(2, "Carim")];

const deck = () => document.querySelector<HTMLElement>("body > .print-deck");
const pages = () => [...document.querySelectorAll<HTMLElement>(".print-deck .print-page")];
const flush = () => act(async () => {});
const settled = () => waitFor(() => expect(deck()!.dataset.printDeckSettled).toBe("true"));

function showDeck(printTarget: PrintTarget, list = cheques, visibility?: Record<string, Record<string, boolean>>) {
  return render(<PrintDeck template={template} cheques={list} printTarget={printTarget} printableFieldVisibility={visibility} />);
}

describe("print deck", () => {
  it.each([
    ["no target", null],
    ["a target that matches no cheque", "repeat-9"],
  ])("renders nothing for %s", (_, target) => {
    showDeck(target);
    expect(deck()).toBeNull();
    expect(raster).not.toHaveBeenCalled();
  });

  it("puts one page per target cheque straight under the body with the page rule", async () => {
    showDeck("all");
    const element = deck()!;
    expect(element.parentElement).toBe(document.body);
    expect(element.className).toBe("print-area print-deck pointer-events-none");
    expect(element.getAttribute("aria-hidden")).toBe("true");
    expect(element.dataset).toMatchObject({ printActive: "true", printDeckRoot: "true", printDeckSettled: "false", printDeckReady: "false" });
    pending.forEach((call, index) => call.resolve(`blob:page-${index}`));
    await settled();
    const style = element.firstElementChild as HTMLStyleElement;
    expect(style.tagName).toBe("STYLE");
    expect(style.media).toBe("print");
    expect(style.textContent).toBe("@page { size: 210mm 297mm; margin: 0; }");
    expect(element.dataset.pageSize).toBe("210mm 297mm");
    expect(pages()).toHaveLength(3);
    for (const page of pages()) {
      expect(page.style.width).toBe("210mm");
    }
    expect(raster.mock.calls.map(([, c]) => c.id)).toEqual(["repeat-0", "repeat-1", "repeat-2"]);
  });

  it("in the desktop shell names its paper on itself and adds no page rule, which would restyle the whole page", async () => {
    const shell = window as { webkit?: unknown };
    shell.webkit = { messageHandlers: { tolvane: { postMessage: vi.fn() } } };
    try {
      showDeck("all");
      pending.forEach((call, index) => call.resolve(`blob:page-${index}`));
      await settled();
      expect(deck()!.dataset.pageSize).toBe("210mm 297mm");
      expect(deck()!.querySelector("style")).toBeNull();
      expect(pages()).toHaveLength(3);
    } finally {
      delete shell.webkit;
    }
  });

  it("renders one cheque without its background, with its visibility map and no preferences", async () => {
    showDeck("repeat-1", cheques, { "repeat-1": { memo: false } });
    pending[0].resolve("blob:page");
    await settled();
    expect(pages()).toHaveLength(1);
    expect(raster).toHaveBeenCalledTimes(1);
    expect(raster.mock.calls[0][1]).toBe(cheques[1]);
    expect(raster.mock.calls[0][2]).toEqual({ printableFieldVisibility: { memo: false }, includeBackgroundImage: false, printPreferences: null });
  });

  it("settles when every page is rendered; a failed page prints its fallback at the same place", async () => {
    showDeck("all");
    pending[0].resolve("data:image/png;base64,AAA");
    pending[2].resolve("data:image/png;base64,CCC");
    await flush();
    expect(deck()!.dataset.printDeckSettled).toBe("false");
    pending[1].reject(new Error("Failed to create cheque print canvas context."));
    await flush();
    expect(deck()!.dataset).toMatchObject({ printDeckSettled: "true", printDeckReady: "false" });
    const stages = pages().map((page) => page.querySelector<HTMLElement>(".print-cheque-stage")!);
    expect(stages.map((stage) => stage.querySelector("img")?.getAttribute("src") ?? "fallback")).toEqual([
      "data:image/png;base64,AAA",
      "fallback",
      "data:image/png;base64,CCC",
    ]);
    for (const stage of stages) {
      expect([stage.style.left, stage.style.top, stage.style.width, stage.style.height]).toEqual(["3mm", "4mm", "200mm", "90mm"]);
    }
    expect(stages[1].querySelector("[data-print-fallback]")!.textContent).toContain("Badr");
  });

  it("adds pages in cheque order as they are painted, a batch at a time, saying how far it has come", async () => {
    vi.useFakeTimers();
    try {
      showDeck("all");
      const shown = () => pages().map((page) => page.querySelector("img")?.getAttribute("src") ?? "fallback");
      const progress = () => document.querySelector("[data-slot=print-progress]")?.textContent ?? null;
      expect(shown()).toEqual([]);
      expect(progress()).toBe("Preparing 0 of 3…");
      pending[2].resolve("blob:page-2");
      await act(async () => vi.advanceTimersByTime(10));
      pending[1].reject(new Error("no canvas"));
      await act(async () => vi.advanceTimersByTime(10));
      expect(shown()).toEqual([]);
      await act(async () => vi.advanceTimersByTime(20));
      expect(shown()).toEqual(["fallback", "blob:page-2"]);
      expect(progress()).toBe("Preparing 2 of 3…");
      expect(deck()!.dataset.printDeckSettled).toBe("false");
      pending[0].resolve("blob:page-0");
      await act(async () => {});
      expect(shown()).toEqual(["blob:page-0", "fallback", "blob:page-2"]);
      expect(deck()!.dataset).toMatchObject({ printDeckSettled: "true", printDeckReady: "false" });
      expect(progress()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("is ready when every page rendered", async () => {
    showDeck("all");
    pending.forEach((call, index) => call.resolve(`data:image/png;base64,${index}`));
    await flush();
    expect(deck()!.dataset).toMatchObject({ printDeckSettled: "true", printDeckReady: "true" });
  });

  it("never shows the images of an older request after a cheque is edited", async () => {
    const view = showDeck("repeat-0");
    const first = pending[0];
    view.rerender(<PrintDeck template={template} cheques={[cheque(0, "Alia"), ...cheques.slice(1)]} printTarget="repeat-0" />);
    expect(pending).toHaveLength(2);
    first.resolve("data:old");
    await flush();
    expect(deck()!.dataset.printDeckSettled).toBe("false");
    expect(deck()!.querySelector("img")).toBeNull();
    pending[1].resolve("data:new");
    await flush();
    expect(deck()!.dataset.printDeckSettled).toBe("true");
    expect(deck()!.querySelector("img")!.getAttribute("src")).toBe("data:new");
  });

  it("renders a long deck a few pages at a time, dropping pages of a superseded request and freeing every image", async () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const many = Array.from({ length: 10 }, (_, index) => cheque(index, `Payee ${index}`));
    const view = showDeck("all", many);
    let mostAtOnce = 0;
    for (let done = 0; done < many.length; done += 1) {
      await flush();
      mostAtOnce = Math.max(mostAtOnce, pending.length - done);
      pending[done].resolve(`blob:page-${done}`);
    }
    await flush();
    expect(mostAtOnce).toBe(4);
    expect(deck()!.dataset).toMatchObject({ printDeckSettled: "true", printDeckReady: "true" });
    expect(pages().map((page) => page.querySelector("img")!.getAttribute("src"))).toEqual(many.map((_, index) => `blob:page-${index}`));

    view.rerender(<PrintDeck template={template} cheques={many.map((one) => ({ ...one, memo: "changed" }))} printTarget="all" />);
    await flush();
    expect(revoke.mock.calls.map(([url]) => url).sort()).toEqual(many.map((_, index) => `blob:page-${index}`).sort());
    const started = pending.length;
    pending[10].resolve("blob:late");
    view.unmount();
    await flush();
    expect(revoke).toHaveBeenCalledWith("blob:late");
    expect(pending.length - started).toBeLessThanOrEqual(1);
  });

  it("leaves pages blank while they paint, and draws their fallback a second before the print stops waiting", async () => {
    vi.useFakeTimers();
    try {
      showDeck("all");
      const fallbacks = () => pages().filter((page) => page.querySelector("[data-print-fallback]")).length;
      expect(fallbacks()).toBe(0);
      await act(async () => vi.advanceTimersByTime(3_900));
      expect(fallbacks()).toBe(0);
      await act(async () => vi.advanceTimersByTime(200));
      expect(fallbacks()).toBe(3);
      expect(pages()[1].textContent).toContain("Badr");
    } finally {
      vi.useRealTimers();
    }
  });

  it("turns and places the cheque by the preferences stored when it was first shown", async () => {
    savePrintPreferences({ orientation: "portrait", alignment: "bottom-right", flipHorizontal: true, flipVertical: false });
    const view = showDeck("repeat-0");
    savePrintPreferences({ orientation: "landscape", alignment: "top-left", flipHorizontal: false, flipVertical: false });
    view.rerender(<PrintDeck template={template} cheques={cheques} printTarget="repeat-1" />);
    expect(raster.mock.calls[1][2]).toMatchObject({
      printPreferences: { orientation: "portrait", alignment: "bottom-right", flipHorizontal: true, flipVertical: false },
    });
    pending[1].reject(new Error("no canvas"));
    await flush();
    const stage = deck()!.querySelector<HTMLElement>(".print-cheque-stage")!;
    expect([stage.style.left, stage.style.top, stage.style.width, stage.style.height]).toEqual(["120mm", "97mm", "90mm", "200mm"]);
    const mirror = stage.querySelector<HTMLElement>("[data-print-fallback]")!;
    expect(mirror.style.transform).toBe("scale(-1, 1)");
    const turn = mirror.firstElementChild as HTMLElement;
    expect(turn.style.transformOrigin).toBe("top left");
    expect(turn.style.transform).toMatch(/^translateX\(90mm\) rotate\(90deg\) scale\(/);
  });

  it("keys a request by template, preferences and every printed text of the target cheques", () => {
    const base = chequeRequestKey("tpl-1", null, [cheques[0]], {});
    expect(JSON.parse(base)).toEqual({
      templateId: "tpl-1",
      printPreferences: null,
      cheques: [{ ...cheques[0], printableFieldVisibility: {} }],
    });
    expect(Object.keys(JSON.parse(base).cheques[0])).toEqual([
      "id", "payee", "date", "amount", "amountWordsLine1", "amountWordsLine2", "crossing", "memo", "printableFieldVisibility",
    ]);
    expect(chequeRequestKey("tpl-1", null, [cheques[0]], { "repeat-0": { memo: false } })).not.toBe(base);
    expect(chequeRequestKey("tpl-1", null, [cheques[0]], { "repeat-1": { memo: false } })).toBe(base);
  });
});

describe("printing cheques from a screen", () => {
  let printCheques!: (target: string) => Promise<void>;
  function Screen() {
    const printing = useChequePrintTarget();
    printCheques = printing.printCheques;
    return <PrintDeck template={template} cheques={cheques} printTarget={printing.printTarget} />;
  }

  const twoFrames = () =>
    act(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

  beforeEach(() => {
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => setTimeout(() => callback(0), 0));
  });
  afterEach(() => vi.unstubAllGlobals());

  it("prints once every page is rendered and removes the deck after afterprint", async () => {
    const printed: number[] = [];
    vi.stubGlobal("print", () => printed.push(pages().filter((page) => page.querySelector("img")).length));
    render(<Screen />);
    let printing!: Promise<void>;
    act(() => {
      printing = printCheques("all");
    });
    // Every page is asked for; none is drawn yet, so nothing is printed, however many
    // frames pass.
    await waitFor(() => expect(pending).toHaveLength(3));
    await twoFrames();
    expect(deck()!.dataset.printDeckSettled).toBe("false");
    expect(printed).toEqual([]);
    act(() => pending.forEach((call) => call.resolve("data:page")));
    // The deck reports settled when React commits, then the sequence waits two frames.
    await waitFor(() => expect(printed).toEqual([3]));
    await act(async () => {
      window.dispatchEvent(new Event("afterprint"));
      await printing;
    });
    expect(deck()).toBeNull();
  });

  it("does not clear a newer request when an older print ends", async () => {
    const print = vi.fn();
    vi.stubGlobal("print", print);
    render(<Screen />);
    let first!: Promise<void>;
    act(() => {
      first = printCheques("repeat-0");
    });
    await waitFor(() => expect(pending).toHaveLength(1));
    act(() => pending[0].resolve("data:first"));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    act(() => {
      void printCheques("repeat-1");
    });
    await act(async () => {
      window.dispatchEvent(new Event("afterprint"));
      await first;
    });
    expect(deck()).not.toBeNull();
    expect(raster.mock.calls.at(-1)![1].id).toBe("repeat-1");
  });
});
