// The payee picker with the real style sheet and layout: its panel opens beside the
// trigger inside the window, turns upward near the window's bottom, follows the
// trigger when an inner container scrolls, and the add-payee dialog fits a narrow
// window. Screenshots land in web/test-results/payee-picker for a person to look at.
import "../../index.css";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { useState } from "react";
import { filterPayees, findSavedPayee, normalizeName } from "../common/names.ts";
import { PayeeCombobox } from "./payee-combobox.tsx";
import type { Payee } from "../common/records.ts";
import { box, settle } from "../../testing/layout-checks.ts";

const shots = "../test-results/payee-picker";

const payees: Payee[] = [
  "Acme Trading",
  "Bay Stores",
  "Northern Harbour Property Management and Lettings Cooperative Society Limited",
  "Café Nord",
  "Dockside Ltd",
  "Eastgate Builders",
  "Fairweather & Sons",
  "Granary Wharf Holdings",
  "Harbour Lettings",
].map((name, i) => ({ id: `p${i}`, name, phone: null, address: null, createdAt: "", updatedAt: "" }));

// A cheque form whose "Pay to" field sits `offset` px down a scrolling column.
function Form({ offset }: { offset: number }) {
  const [payee, setPayee] = useState("Bay Stores");
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const normalizedPayee = normalizeName(payee);
  return (
    <div data-testid="column" className="h-svh overflow-y-auto bg-background p-8">
      <div style={{ height: offset }} />
      <div className="grid gap-2" style={{ width: 320 }}>
        <label htmlFor="pay-to" className="text-sm font-medium">
          Pay to
        </label>
        <PayeeCombobox
          payees={payees}
          filteredPayees={filterPayees(payees, query)}
          isOpen={open}
          setIsOpen={setOpen}
          normalizedPayee={normalizedPayee}
          payeeQuery={query}
          setPayeeQuery={setQuery}
          selectedSavedPayeeId={findSavedPayee(payees, normalizedPayee)?.id ?? ""}
          setPayee={setPayee}
          onSavePayee={async () => true}
        />
      </div>
      <div style={{ height: 1200 }} />
    </div>
  );
}

const panel = () => document.querySelector<HTMLElement>('[data-slot="payee-panel"]')!;

async function openPicker(width: number, height: number, offset: number) {
  await page.viewport(width, height);
  render(<Form offset={offset} />);
  await document.fonts.ready;
  await userEvent.click(screen.getByRole("combobox", { name: "Pay to" }));
  await settle(200);
  return { trigger: screen.getByRole("combobox", { name: "Pay to" }), panel: panel() };
}

afterEach(cleanup);

describe("the payee picker", () => {
  it("opens below its trigger, as wide as it, with the list scrolling inside", async () => {
    const { trigger, panel } = await openPicker(1200, 800, 40);
    expect(box(panel).top).toBeCloseTo(box(trigger).bottom + 8, 0);
    expect(box(panel).left).toBeCloseTo(box(trigger).left, 0);
    expect(box(panel).width).toBeCloseTo(box(trigger).width, 0);
    const list = panel.querySelector<HTMLElement>('[data-slot="payee-list"]')!;
    expect(box(list).height).toBeLessThanOrEqual(288);
    expect(list.scrollHeight).toBeGreaterThan(list.clientHeight);
    // The long name is cut with an ellipsis on one line; the check mark keeps its place.
    const long = within(panel).getByRole("button", { name: payees[2].name });
    expect(box(long).height).toBeLessThan(40);
    expect(within(panel).getByRole("button", { name: "Bay Stores" }).getAttribute("aria-current")).toBe("true");
    await page.screenshot({ path: `${shots}/picker-below.png` });
  });

  it("turns upward near the window's bottom and follows its trigger when the column scrolls", async () => {
    const { trigger, panel } = await openPicker(1200, 800, 620);
    expect(box(panel).bottom).toBeCloseTo(box(trigger).top - 8, 0);
    expect(box(panel).top).toBeGreaterThanOrEqual(16);
    await page.screenshot({ path: `${shots}/picker-above.png` });

    screen.getByTestId("column").scrollTop = 400;
    // After the scroll there is room below again; the panel follows on the next frames.
    await expect.poll(() => Math.round(box(panel).top - box(trigger).bottom)).toBe(8);
    await page.screenshot({ path: `${shots}/picker-after-scroll.png` });
  });

  it("keeps 16 px from the window's edges on a small window and starts the dialog from the search", async () => {
    const { panel } = await openPicker(420, 500, 150);
    expect(box(panel).bottom).toBeLessThanOrEqual(500 - 16 + 0.5);
    expect(box(panel).right).toBeLessThanOrEqual(420 - 16 + 0.5);
    await userEvent.fill(within(panel).getByPlaceholderText("Search payees..."), "  acme   TRADING ");
    await page.screenshot({ path: `${shots}/picker-small-searching.png` });
    await userEvent.click(within(panel).getByRole("button", { name: "Add payee" }));
    await settle(200);
    const dialog = screen.getByRole("dialog", { name: "Add payee" });
    expect(screen.getByLabelText("Payee name")).toHaveValue("acme TRADING");
    expect(screen.getByText("This payee already exists in your saved list.")).toBeVisible();
    expect(box(dialog).left).toBeGreaterThanOrEqual(0);
    expect(box(dialog).right).toBeLessThanOrEqual(420);
    await page.screenshot({ path: `${shots}/add-payee-dialog.png` });
  });
});
