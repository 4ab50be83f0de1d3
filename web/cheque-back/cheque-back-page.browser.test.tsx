// The cheque back page in the real browser: its controls and note, the picture it makes for
// the printer, and the deck that repeats that picture once per cheque on the cheque's paper,
// turned and mirrored by the print preferences.
import "../index.css";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { userEvent } from "vitest/browser";
import { afterEach, describe, expect, it } from "vitest";
import { PrintBacksidePage } from "./cheque-back-page.tsx";
import { savePrintPreferences } from "../print-preferences/print-preferences.ts";

const template = {
  imageWidth: 1720,
  imageHeight: 760,
  chequeWidthMm: 203.2,
  chequeHeightMm: 89.8,
  pageWidthMm: 210,
  pageHeightMm: 297,
  offsetLeftMm: 3.4,
  offsetTopMm: 0,
};

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const deck = () => document.querySelector<HTMLElement>('body > [data-print-deck-root="true"]');

function showPage(initialText = "Contract No: CN-9", initialChequeCount = 3) {
  render(
    <div style={{ width: 1200 }}>
      <PrintBacksidePage
        template={template}
        templateName="ENBD Standard"
        initialChequeCount={initialChequeCount}
        initialText={initialText}
        onBack={() => {}}
      />
    </div>,
  );
}

describe("the cheque back page", () => {
  it("shows the cheque size and the count note, and holds the font size at its floor", async () => {
    showPage();
    expect(screen.getByText("Current cheque size: 203.2 x 89.8 mm")).toBeInTheDocument();
    expect(screen.getByText("3 backside pages will be sent to print.")).toBeInTheDocument();
    const count = screen.getByLabelText("Number of cheques");
    await userEvent.clear(count);
    await userEvent.type(count, "1");
    expect(screen.getByText("1 backside page will be sent to print.")).toBeInTheDocument();
    await userEvent.clear(count);
    await userEvent.type(count, "5000");
    expect(screen.getByText("1000 backside pages will be sent to print.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("the count is held at 1,000");
    await userEvent.clear(count);
    expect(screen.getByText("1 backside page will be sent to print.")).toBeInTheDocument();

    // Plain clicks: many presses, each a state change of its own.
    const press = async (name: string, times: number) => {
      for (let count = 0; count < times; count += 1) {
        screen.getByRole("button", { name }).click();
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    };
    // From 18 pt, ten presses reach the floor and the eleventh stays there; the ceiling is
    // the same clamp (its table is in the model's tests).
    await press("Smaller font", 11);
    await waitFor(() => expect(screen.getByText("8 pt")).toBeInTheDocument());
    await press("Larger font", 2);
    await waitFor(() => expect(screen.getByText("10 pt")).toBeInTheDocument());
  });

  it("repeats the back's picture once per cheque on pages of the cheque's paper", async () => {
    showPage();
    await waitFor(() => expect(deck()).not.toBeNull());
    const pages = deck()!.querySelectorAll<HTMLElement>(".print-page");
    expect(pages).toHaveLength(3);
    const pictures = Array.from(pages, (page) => page.querySelector("img")!.getAttribute("src"));
    expect(new Set(pictures).size).toBe(1);
    expect(pictures[0]).toMatch(/^data:image\/png;base64,/);
    const stage = pages[0].querySelector<HTMLElement>(".print-cheque-stage")!;
    expect([stage.style.left, stage.style.top, stage.style.width, stage.style.height]).toEqual(["3.4mm", "0mm", "203.2mm", "89.8mm"]);
    // Not active: nothing claims the paper size and the deck is not ready to print.
    expect(deck()).toHaveAttribute("data-print-active", "false");
    expect(deck()).toHaveAttribute("data-print-deck-ready", "false");
    expect(deck()!.querySelector("style")).toBeNull();
  });

  it("turns the picture a quarter turn for portrait and mirrors it for a vertical flip", async () => {
    savePrintPreferences({ orientation: "portrait", alignment: "top-left", flipHorizontal: false, flipVertical: true });
    showPage();
    await waitFor(() => expect(deck()).not.toBeNull());
    const stage = deck()!.querySelector<HTMLElement>(".print-cheque-stage")!;
    expect([stage.style.width, stage.style.height]).toEqual(["89.8mm", "203.2mm"]);
    const mirror = stage.firstElementChild as HTMLElement;
    expect(mirror.style.transform).toBe("scale(1, -1)");
    const picture = stage.querySelector("img")!;
    expect(picture.style.transform).toBe("translateX(89.8mm) rotate(90deg)");
    expect([picture.style.width, picture.style.height]).toEqual(["203.2mm", "89.8mm"]);
  });

  it("grows the box to hold a long initial text, and holds Print while a user's text does not fit", async () => {
    showPage(
      "Property Reference: Marina Heights Tower B; Contract No: CN-2026-00418; Unit Reference: MH-B-1207; Contact No: +971 50 123 4567; Remarks: Annual rent for 2026 in twelve cheques",
    );
    const print = screen.getByRole("button", { name: "Print" });
    await waitFor(() => expect(print).toBeEnabled());
    expect(screen.queryByRole("alert")).toBeNull();

    const text = screen.getByLabelText("Text");
    await userEvent.fill(text, "Received with thanks. ".repeat(24).trim());
    expect(await screen.findByRole("alert")).toHaveTextContent("The text does not fit its box");
    expect(print).toBeDisabled();
    await userEvent.fill(text, "Contract No: CN-9");
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    await waitFor(() => expect(print).toBeEnabled());
  });

  it("offers no print and no deck while the text is empty", async () => {
    showPage("   ");
    expect(screen.getByText("Enter the text to print on the back.")).toBeInTheDocument();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.getByRole("button", { name: "Print" })).toBeDisabled();
    expect(deck()).toBeNull();
  });
});
