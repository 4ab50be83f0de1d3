import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { PrintPreferencesCard } from "./print-preferences-card.tsx";
import {
  getPrintPreferences,
  loadPrintPreferences,
  printPreferencesKey,
  savePrintPreferences,
} from "./print-preferences.ts";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const store = (value: unknown) =>
  localStorage.setItem(printPreferencesKey, typeof value === "string" ? value : JSON.stringify(value));

describe("print preferences store", () => {
  it("keeps a saved record under its key as compact JSON and reads it back", () => {
    const preferences = { orientation: "landscape", alignment: "bottom-center", flipHorizontal: true, flipVertical: false } as const;
    expect(savePrintPreferences(preferences)).toBe(preferences);
    expect(localStorage.getItem("marrowbeckfern.printPreferences")).toBe(
      '{"orientation":"landscape","alignment":"bottom-center","flipHorizontal":true,"flipVertical":false}',
    );
    expect(loadPrintPreferences()).toEqual(preferences);
  });

  it("answers nothing when nothing is stored, and the card's defaults", () => {
    expect(loadPrintPreferences()).toBeNull();
    expect(getPrintPreferences()).toEqual({
      orientation: "portrait",
      alignment: "top-left",
      flipHorizontal: false,
      flipVertical: false,
    });
  });

  it.each([
    ["a flip stored as text", { orientation: "portrait", alignment: "top-right", flipHorizontal: "true", flipVertical: 1 }],
    ["missing flips", { orientation: "portrait", alignment: "top-right" }],
  ])("turns %s off", (_, stored) => {
    store(stored);
    expect(loadPrintPreferences()).toEqual({
      orientation: "portrait",
      alignment: "top-right",
      flipHorizontal: false,
      flipVertical: false,
    });
  });

  it.each([
    ["an alignment outside the list", { orientation: "portrait", alignment: "middle-left" }],
    ["an orientation outside the list", { orientation: "upright", alignment: "top-left" }],
    ["text that is not JSON", "{orientation:"],
    ["JSON that is no object", "null"],
  ])("removes %s and answers nothing", (_, stored) => {
    store(stored);
    expect(loadPrintPreferences()).toBeNull();
    expect(localStorage.getItem(printPreferencesKey)).toBeNull();
    expect(getPrintPreferences().alignment).toBe("top-left");
  });
});

describe("PrintPreferencesCard", () => {
  const button = (name: string) => screen.getByRole("button", { name });
  const box = () => document.querySelector<HTMLElement>('[data-slot="print-preview-box"]')!;

  it("shows the defaults with nothing to save, and stores nothing by looking", () => {
    render(<PrintPreferencesCard />);
    expect(screen.getByRole("combobox", { name: "Orientation" })).toHaveTextContent("Portrait");
    expect(screen.getByRole("combobox", { name: "Position" })).toHaveTextContent("Top left");
    expect(screen.getByRole("checkbox", { name: "Flip horizontally" })).not.toBeChecked();
    expect(button("Reset")).toBeDisabled();
    expect(button("Save print settings")).toBeDisabled();
    expect(localStorage.getItem(printPreferencesKey)).toBeNull();
  });

  it("saves the edited values, notes it, and hides the note again on the next change", async () => {
    const user = userEvent.setup();
    render(<PrintPreferencesCard />);
    await user.click(screen.getByRole("checkbox", { name: "Flip vertically" }));
    expect(button("Save print settings")).toBeEnabled();
    await user.click(button("Save print settings"));

    expect(loadPrintPreferences()).toEqual({
      orientation: "portrait",
      alignment: "top-left",
      flipHorizontal: false,
      flipVertical: true,
    });
    expect(screen.getByText("Print alignment settings saved")).toBeInTheDocument();
    expect(button("Save print settings")).toBeDisabled();

    await user.click(screen.getByRole("checkbox", { name: "Flip horizontally" }));
    expect(screen.queryByText("Print alignment settings saved")).toBeNull();
    expect(button("Reset")).toBeEnabled();

    await user.click(button("Reset"));
    expect(screen.getByRole("checkbox", { name: "Flip horizontally" })).not.toBeChecked();
    expect(screen.getByRole("checkbox", { name: "Flip vertically" })).toBeChecked();
    expect(screen.queryByText("Print alignment settings saved")).toBeNull();
    expect(button("Reset")).toBeDisabled();
  });

  it("undoing a change by hand leaves nothing to save", async () => {
    const user = userEvent.setup();
    render(<PrintPreferencesCard />);
    const flip = screen.getByRole("checkbox", { name: "Flip horizontally" });
    await user.click(flip);
    await user.click(flip);
    expect(button("Save print settings")).toBeDisabled();
  });

  it.each([
    ["landscape", "bottom-right", "12rem", "100%", "100%"],
    ["portrait", "top-center", "6rem", "50%", "0%"],
    ["portrait", "bottom-left", "6rem", "0%", "100%"],
  ] as const)("places a %s cheque at %s of the preview sheet", (orientation, alignment, width, x, y) => {
    store({ orientation, alignment, flipHorizontal: false, flipVertical: false });
    render(<PrintPreferencesCard />);
    expect(box().style.width).toBe(width);
    expect(box().style.left).toBe(x);
    expect(box().style.top).toBe(y);
    expect(box().style.transform).toBe(`translate(-${x}, -${y})`);
  });

  it("mirrors the preview's cheque face by the flips, after turning it when upright", () => {
    store({ orientation: "portrait", alignment: "top-left", flipHorizontal: true, flipVertical: false });
    render(<PrintPreferencesCard />);
    expect(screen.getByText("Cheque").style.transform).toBe("translate(-50%, -50%) scale(-1, 1) rotate(90deg)");
  });
});
