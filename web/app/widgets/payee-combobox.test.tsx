import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { filterPayees, findSavedPayee, normalizeName } from "../common/names.ts";
import { AddPayeeDialog } from "./add-payee-dialog.tsx";
import { PayeeCombobox } from "./payee-combobox.tsx";
import type { Payee } from "../common/records.ts";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const payee = (id: string, name: string): Payee => ({ id, name, phone: null, address: null, createdAt: "", updatedAt: "" });
const saved = [payee("a", "Acme Trading"), payee("b", "Bay Stores"), payee("c", "Café Nord"), payee("d", "Acme Holdings")];

// A cheque form in miniature: it owns the payee text, the search and the open state,
// filters the list and, like the app root, puts a saved payee first.
function Host({
  initialPayee = "",
  save = async () => true,
  onSelectPayee,
}: {
  initialPayee?: string;
  save?: (values: { name: string }) => Promise<boolean>;
  onSelectPayee?: (name: string) => void;
}) {
  const [payees, setPayees] = useState(saved);
  const [payeeText, setPayee] = useState(initialPayee);
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const onSavePayee = async (values: { name: string }) => {
    const ok = await save(values);
    if (ok) setPayees((list) => [payee(`new-${values.name}`, values.name), ...list]);
    return ok;
  };
  const normalizedPayee = normalizeName(payeeText);
  return (
    <div>
      <p data-testid="query">{query}</p>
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
        onSelectPayee={onSelectPayee}
        onSavePayee={onSavePayee}
      />
      <button type="button">Elsewhere</button>
    </div>
  );
}

function showPicker(props: Parameters<typeof Host>[0] = {}) {
  render(<Host {...props} />);
  return userEvent.setup();
}

const trigger = () => screen.getByRole("combobox");
const panel = () => document.querySelector<HTMLElement>('[data-slot="payee-panel"]');
const entries = () =>
  within(panel()!)
    .queryAllByRole("button")
    .filter((button) => button.textContent !== "Add payee")
    .map((button) => button.textContent);
const search = () => screen.getByPlaceholderText("Search payees...");
const query = () => screen.getByTestId("query").textContent;
const dialogField = () => screen.getByLabelText("Payee name");
const saveButton = () => screen.getByRole("button", { name: "Save payee" });

afterEach(cleanup);

describe("the trigger and the panel", () => {
  it("shows the placeholder, opens on a press and closes on the next", async () => {
    const user = showPicker();
    expect(trigger()).toHaveTextContent("Select payee");
    expect(trigger()).toHaveAttribute("id", "pay-to");
    expect(trigger()).toHaveAttribute("aria-expanded", "false");
    await user.click(trigger());
    expect(trigger()).toHaveAttribute("aria-expanded", "true");
    expect(panel()?.parentElement).toBe(document.body);
    expect(search()).not.toHaveFocus();
    await user.click(trigger());
    expect(panel()).toBeNull();
  });

  it("lists what the host filtered, in order, and says so when nothing matches", async () => {
    const user = showPicker();
    await user.click(trigger());
    expect(entries()).toEqual(["Acme Trading", "Bay Stores", "Café Nord", "Acme Holdings"]);
    await user.type(search(), "  ACME   h");
    expect(entries()).toEqual(["Acme Holdings"]);
    await user.clear(search());
    await user.type(search(), "zzz");
    expect(entries()).toEqual([]);
    expect(within(panel()!).getByText("No saved payees found.")).toBeInTheDocument();
    expect(within(panel()!).getByRole("button", { name: "Add payee" })).toBeInTheDocument();
  });

  it("chooses an entry: tells the host, shows the name, clears the search and closes", async () => {
    const onSelectPayee = vi.fn();
    const user = showPicker({ onSelectPayee });
    await user.click(trigger());
    await user.type(search(), "bay");
    await user.click(within(panel()!).getByRole("button", { name: "Bay Stores" }));
    expect(onSelectPayee).toHaveBeenCalledWith("Bay Stores");
    expect(trigger()).toHaveTextContent("Bay Stores");
    expect(query()).toBe("");
    expect(panel()).toBeNull();
    await user.click(trigger());
    const marked = within(panel()!).getAllByRole("button").filter((button) => button.getAttribute("aria-current") === "true");
    expect(marked.map((button) => button.textContent)).toEqual(["Bay Stores"]);
    expect(marked[0].querySelector('[data-slot="payee-check"]')).toHaveClass("opacity-100");
  });

  it("stays open on Escape and inside presses, and closes on a press outside", async () => {
    const user = showPicker();
    await user.click(trigger());
    await user.click(search());
    await user.keyboard("{Escape}");
    expect(panel()).not.toBeNull();
    fireEvent.mouseDown(search());
    expect(panel()).not.toBeNull();
    await user.click(screen.getByRole("button", { name: "Elsewhere" }));
    expect(panel()).toBeNull();
  });

  it("follows its trigger when something scrolls or the window resizes", async () => {
    const user = showPicker();
    const rect = { top: 100, bottom: 132, left: 40, right: 340, width: 300, height: 32, x: 40, y: 100 };
    vi.spyOn(trigger(), "getBoundingClientRect").mockImplementation(() => ({ ...rect, toJSON: () => rect }) as DOMRect);
    await user.click(trigger());
    expect(panel()!.style.top).toBe("140px");
    expect(panel()!.style.width).toBe("300px");
    expect(panel()!.style.visibility).toBe("visible");
    rect.top = 60;
    rect.bottom = 92;
    // Scrolling an inner container does not bubble; the panel hears it all the same.
    act(() => void screen.getByTestId("query").dispatchEvent(new Event("scroll")));
    expect(panel()!.style.top).toBe("100px");
    rect.left = 80;
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(panel()!.style.left).toBe("80px");
  });
});

describe("Add payee", () => {
  it.each([
    ["the normalised search text", "  dock   side ", "", "dock side"],
    ["the current payee text when nothing is searched", "", "  Harbour  Co ", "Harbour Co"],
  ])("starts the dialog with %s and empties the search", async (_, typedSearch, initialPayee, expected) => {
    const user = showPicker({ initialPayee });
    await user.click(trigger());
    if (typedSearch) await user.type(search(), typedSearch);
    await user.click(within(panel()!).getByRole("button", { name: "Add payee" }));
    expect(panel()).toBeNull();
    expect(query()).toBe("");
    const dialog = within(screen.getByRole("dialog", { name: "Add payee" }));
    expect(dialog.getByText("Create a payee without leaving the current cheque flow.")).toBeInTheDocument();
    expect(dialogField()).toHaveValue(expected);
  });

  it("saves the normalised name and applies it to the host, which then marks it", async () => {
    const save = vi.fn(async () => true);
    const onSelectPayee = vi.fn();
    const user = showPicker({ save, onSelectPayee });
    await user.click(trigger());
    await user.click(within(panel()!).getByRole("button", { name: "Add payee" }));
    await user.type(dialogField(), "  North   Quay  Ltd ");
    await user.click(saveButton());
    expect(save).toHaveBeenCalledWith({ name: "North Quay Ltd" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(onSelectPayee).toHaveBeenCalledWith("North Quay Ltd");
    expect(trigger()).toHaveTextContent("North Quay Ltd");
    expect(query()).toBe("");
    await user.click(trigger());
    expect(within(panel()!).getByRole("button", { name: "North Quay Ltd" })).toHaveAttribute("aria-current", "true");
  });

  it("still applies a name whose save finished after the dialog was closed", async () => {
    const pending = deferred<boolean>();
    const user = showPicker({ save: () => pending.promise });
    await user.click(trigger());
    await user.type(search(), "Late Co");
    await user.click(within(panel()!).getByRole("button", { name: "Add payee" }));
    await user.click(saveButton());
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => pending.resolve(true));
    expect(trigger()).toHaveTextContent("Late Co");
  });
});

describe("the add-payee dialog", () => {
  function showDialog(save: (values: { name: string }) => Promise<boolean> = async () => true, initialName = "") {
    const props = {
      onOpenChange: vi.fn(),
      onPayeeCreated: vi.fn(),
      onSavePayee: vi.fn(save),
    };
    render(<AddPayeeDialog open payees={saved} initialName={initialName} {...props} />);
    return { ...props, user: userEvent.setup() };
  }

  it.each([
    ["empty", "", false],
    ["blank", "   ", false],
    ["the same as a saved name but for letter case", "ACME trading", false],
    ["different from a saved name only by an accent", "Cafe Nord", true],
    ["new", "Quay Ltd", true],
  ])("a name that is %s can be saved: %s", async (_, typed, allowed) => {
    const { user, onSavePayee } = showDialog();
    if (typed) await user.type(dialogField(), typed);
    expect(saveButton()).toHaveProperty("disabled", !allowed);
    const duplicate = screen.queryByText("This payee already exists in your saved list.");
    expect(duplicate !== null).toBe(typed.trim() !== "" && !allowed);
    await user.type(dialogField(), "{Enter}");
    expect(onSavePayee).toHaveBeenCalledTimes(allowed ? 1 : 0);
  });

  it("saves on Enter and keeps Enter from submitting a surrounding form", async () => {
    const { user, onSavePayee, onPayeeCreated, onOpenChange } = showDialog(async () => true, "Quay");
    const enterPrevented: boolean[] = [];
    const listener = (event: KeyboardEvent) => void (event.key === "Enter" && enterPrevented.push(event.defaultPrevented));
    document.addEventListener("keydown", listener);
    onTestFinished(() => document.removeEventListener("keydown", listener));
    await user.type(dialogField(), " Ltd{Enter}");
    expect(enterPrevented).toEqual([true]);
    expect(onSavePayee).toHaveBeenCalledWith({ name: "Quay Ltd" });
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(onPayeeCreated).toHaveBeenCalledWith("Quay Ltd");
    expect(onPayeeCreated.mock.invocationCallOrder[0]).toBeLessThan(onOpenChange.mock.invocationCallOrder[0]);
  });

  it.each([
    ["resolves false", () => Promise.resolve(false), "Failed to save payee."],
    ["rejects with the service's text", () => Promise.reject(new Error("name is required.")), "name is required."],
    ["rejects without a message", () => Promise.reject(new Error("")), "Failed to save payee."],
  ])("stays open with the name and an error when the save %s", async (_, outcome, shown) => {
    const { user, onPayeeCreated, onOpenChange } = showDialog(outcome, "Quay Ltd");
    await user.click(saveButton());
    expect(await screen.findByRole("alert")).toHaveTextContent(shown);
    expect(dialogField()).toHaveValue("Quay Ltd");
    expect(dialogField()).toBeEnabled();
    expect(onPayeeCreated).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("locks the field and Cancel while saving, and clears the old error when a save starts", async () => {
    const pending = deferred<boolean>();
    const outcomes = [Promise.resolve(false), pending.promise];
    const { user } = showDialog(() => outcomes.shift()!, "Quay Ltd");
    await user.click(saveButton());
    await screen.findByRole("alert");
    await user.click(saveButton());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(dialogField()).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(saveButton()).toBeDisabled();
    await act(async () => pending.resolve(true));
    expect(dialogField()).toBeEnabled();
  });

  it("shows the duplicate note in place of an error", async () => {
    const { user } = showDialog(async () => false, "Quay Ltd");
    await user.click(saveButton());
    await screen.findByRole("alert");
    await user.clear(dialogField());
    await user.type(dialogField(), "bay stores");
    expect(screen.getByText("This payee already exists in your saved list.")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
