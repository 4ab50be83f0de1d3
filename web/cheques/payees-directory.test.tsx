import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Payee, PayeeValues } from "../app/common/records.ts";
import { PayeesDirectory } from "./payees-directory.tsx";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const ann: Payee = {
  id: "p-ann",
  name: "Acme Trading",
  phone: "+44 20 7946 0000",
  address: "1 Quay Street",
  createdAt: "2026-01-02T09:30:00.123456789+00:00",
  updatedAt: "2026-01-02T09:30:00+00:00",
};
const bob: Payee = { ...ann, id: "p-bob", name: "Cafe Rouge", phone: null, address: "Dock Road", createdAt: "2025-11-20T08:00:00+00:00" };
const cat: Payee = { ...ann, id: "p-cat", name: "Cat Walker", phone: null, address: null };

function showPage(
  payees: Payee[] = [ann, bob, cat],
  callbacks: {
    onSavePayee?: (values: PayeeValues) => Promise<boolean>;
    onEditPayee?: (id: string, values: PayeeValues) => Promise<boolean>;
    onDeletePayee?: (id: string) => Promise<void>;
  } = {},
) {
  const props = {
    payees,
    onSavePayee: vi.fn(callbacks.onSavePayee ?? (async () => true)),
    onEditPayee: vi.fn(callbacks.onEditPayee ?? (async () => true)),
    onDeletePayee: vi.fn(callbacks.onDeletePayee ?? (async () => {})),
  };
  const view = render(<PayeesDirectory {...props} />);
  return { ...props, view, user: userEvent.setup() };
}

const nameField = () => screen.getByLabelText("Payee name", { selector: "#payee-name" });
const phoneField = () => screen.getByPlaceholderText("Phone (optional)");
const addressField = () => screen.getByPlaceholderText("Address (optional)");
const saveButton = () => screen.getByRole("button", { name: "Save payee" });
const row = (name: string) => within(screen.getByRole("listitem", { name, hidden: true }));
const duplicateNote = () => screen.queryByText("This payee already exists in your saved list.");

afterEach(cleanup);

describe("the list", () => {
  it("shows each payee in the given order with its contact line and the date it was added", () => {
    showPage();
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((item) => item.getAttribute("aria-label"))).toEqual(["Acme Trading", "Cafe Rouge", "Cat Walker"]);
    expect(row("Acme Trading").getByText("+44 20 7946 0000 · 1 Quay Street")).toBeInTheDocument();
    expect(row("Acme Trading").getByText("Added 02/01/2026")).toBeInTheDocument();
    expect(row("Cafe Rouge").getByText("Dock Road")).toBeInTheDocument();
    // Without phone and address the row has the name and the date only.
    expect(rows[2].querySelectorAll("p")).toHaveLength(2);
    expect(screen.queryByText("No payees yet")).toBeNull();
  });

  it("shows the empty state without payees", () => {
    showPage([]);
    expect(screen.getByText("No payees yet")).toBeInTheDocument();
    expect(screen.queryByRole("list")).toBeNull();
  });
});

describe("adding", () => {
  it.each([
    ["the same name in other letter case", "ACME TRADING", true],
    ["the same name with extra spaces", "  Acme    Trading ", true],
    ["the same name with an accent the saved one lacks", "Café Rouge", false],
    ["a new name", "Dockside Ltd", false],
  ])("%s: duplicate %s", async (_, typed, duplicate) => {
    const { user } = showPage();
    await user.type(nameField(), typed);
    expect(duplicateNote() !== null).toBe(duplicate);
    expect(saveButton()).toHaveProperty("disabled", duplicate);
  });

  it("keeps Save payee disabled for a blank name", async () => {
    const { user, onSavePayee } = showPage();
    expect(saveButton()).toBeDisabled();
    await user.type(nameField(), "   ");
    expect(saveButton()).toBeDisabled();
    await user.click(saveButton());
    expect(onSavePayee).not.toHaveBeenCalled();
  });

  it("sends the normalised name with phone and address as typed, and empties the fields once saved", async () => {
    const pending = deferred<boolean>();
    const { user, onSavePayee } = showPage([ann], { onSavePayee: () => pending.promise });
    await user.type(nameField(), "  Dockside   Ltd ");
    await user.type(phoneField(), " 555 ");
    await user.type(addressField(), "Pier 4");
    await user.click(saveButton());
    expect(onSavePayee).toHaveBeenCalledWith({ name: "Dockside Ltd", phone: " 555 ", address: "Pier 4" });
    for (const field of [nameField(), phoneField(), addressField()]) expect(field).toBeDisabled();
    expect(saveButton()).toBeDisabled();
    pending.resolve(true);
    await waitFor(() => expect(nameField()).toBeEnabled());
    expect([nameField(), phoneField(), addressField()].map((field) => (field as HTMLInputElement).value)).toEqual(["", "", ""]);
  });

  it.each([
    ["resolves false", () => Promise.resolve(false), null],
    ["rejects with the host's error", () => Promise.reject(new Error("Private host unavailable.")), "Private host unavailable."],
    ["rejects without a message", () => Promise.reject(new Error("")), "Failed to save payee."],
  ])("keeps the typed fields when the save %s", async (_, outcome, shown) => {
    const { user } = showPage([ann], { onSavePayee: outcome });
    await user.type(nameField(), "Dockside");
    await user.type(phoneField(), "555");
    await user.click(saveButton());
    await waitFor(() => expect(nameField()).toBeEnabled());
    expect((nameField() as HTMLInputElement).value).toBe("Dockside");
    expect((phoneField() as HTMLInputElement).value).toBe("555");
    if (shown) expect(screen.getByRole("alert")).toHaveTextContent(shown);
    else expect(screen.queryByRole("alert")).toBeNull();
  });

  it("saves with Enter in the name field, and not a blank or duplicate name", async () => {
    const { user, onSavePayee, onEditPayee } = showPage([ann]);
    await user.type(nameField(), "   {Enter}");
    await user.clear(nameField());
    await user.type(nameField(), "acme trading{Enter}");
    expect(onSavePayee).not.toHaveBeenCalled();
    await user.clear(nameField());
    await user.type(nameField(), "Dockside{Enter}");
    expect(onSavePayee).toHaveBeenCalledWith({ name: "Dockside", phone: "", address: "" });

    await user.click(row("Acme Trading").getByRole("button", { name: "Edit" }));
    await user.type(row("Acme Trading").getByLabelText("Payee name"), " Ltd{Enter}");
    expect(onEditPayee).toHaveBeenCalledWith("p-ann", { name: "Acme Trading Ltd", phone: ann.phone, address: ann.address });
  });

  it("hides an error while the typed name is a duplicate and shows it again afterwards", async () => {
    const { user } = showPage([ann], { onSavePayee: async () => Promise.reject(new Error("Disk full.")) });
    await user.type(nameField(), "Acme");
    await user.click(saveButton());
    expect(await screen.findByRole("alert")).toHaveTextContent("Disk full.");
    await user.type(nameField(), " trading");
    expect(duplicateNote()).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    await user.type(nameField(), "s");
    expect(duplicateNote()).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("Disk full.");
  });
});

describe("editing", () => {
  it("fills the form from the row and sends the normalised name with phone and address", async () => {
    const { user, onEditPayee } = showPage();
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Edit" }));
    const form = row("Cafe Rouge");
    expect(form.getAllByRole("textbox").map((field) => (field as HTMLInputElement).value)).toEqual(["Cafe Rouge", "", "Dock Road"]);
    await user.clear(form.getByLabelText("Payee name"));
    await user.type(form.getByLabelText("Payee name"), " Cafe   Bleu ");
    await user.type(form.getByLabelText("Phone"), "0800");
    await user.click(form.getByRole("button", { name: "Save" }));
    expect(onEditPayee).toHaveBeenCalledWith("p-bob", { name: "Cafe Bleu", phone: "0800", address: "Dock Road" });
    await waitFor(() => expect(row("Cafe Rouge").queryByRole("textbox")).toBeNull());
  });

  it("keeps the form open with the refusal when another payee has the name", async () => {
    const { user } = showPage([ann, bob], { onEditPayee: async () => false });
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Edit" }));
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Another payee already uses that name.");
    expect(row("Cafe Rouge").getByLabelText("Payee name")).toHaveValue("Cafe Rouge");
  });

  it.each([
    [new Error("Payee name is required."), "Payee name is required."],
    [new Error(""), "Failed to update payee."],
    ["Request timed out.", "Request timed out."],
  ])("shows a failed update (%s) as %j", async (failure, shown) => {
    const { user } = showPage([ann], { onEditPayee: () => Promise.reject(failure) });
    await user.click(row("Acme Trading").getByRole("button", { name: "Edit" }));
    await user.click(row("Acme Trading").getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(shown);
    expect(row("Acme Trading").getByRole("button", { name: "Save" })).toBeEnabled();
  });

  it("disables Save for a blank name, moves the form to another row and ends it with Cancel", async () => {
    const { user, onEditPayee } = showPage();
    await user.click(row("Acme Trading").getByRole("button", { name: "Edit" }));
    await user.clear(row("Acme Trading").getByLabelText("Payee name"));
    await user.type(row("Acme Trading").getByLabelText("Payee name"), "  ");
    expect(row("Acme Trading").getByRole("button", { name: "Save" })).toBeDisabled();

    await user.click(row("Cat Walker").getByRole("button", { name: "Edit" }));
    expect(row("Acme Trading").queryByRole("textbox")).toBeNull();
    expect(row("Cat Walker").getByLabelText("Payee name")).toHaveValue("Cat Walker");
    await user.click(row("Cat Walker").getByRole("button", { name: "Cancel" }));
    expect(row("Cat Walker").queryByRole("textbox")).toBeNull();
    expect(onEditPayee).not.toHaveBeenCalled();
  });

  it("disables the form while the save runs and clears an earlier error", async () => {
    const pending = deferred<boolean>();
    const { user } = showPage([ann], { onSavePayee: async () => Promise.reject(new Error("Disk full.")), onEditPayee: () => pending.promise });
    await user.type(nameField(), "New");
    await user.click(saveButton());
    await screen.findByRole("alert");
    await user.click(row("Acme Trading").getByRole("button", { name: "Edit" }));
    expect(screen.queryByRole("alert")).toBeNull();
    await user.click(row("Acme Trading").getByRole("button", { name: "Save" }));
    for (const field of row("Acme Trading").getAllByRole("textbox")) expect(field).toBeDisabled();
    expect(row("Acme Trading").getByRole("button", { name: "Cancel" })).toBeDisabled();
    pending.resolve(true);
    await waitFor(() => expect(row("Acme Trading").queryByRole("textbox")).toBeNull());
  });
});

describe("deleting", () => {
  it("asks first, then deletes and closes", async () => {
    const { user, onDeletePayee } = showPage();
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Delete" }));
    const dialog = within(screen.getByRole("alertdialog", { name: "Delete payee?" }));
    expect(dialog.getByText("This will remove Cafe Rouge from your saved payee list.")).toBeInTheDocument();
    await user.click(dialog.getByRole("button", { name: "Delete" }));
    expect(onDeletePayee).toHaveBeenCalledWith("p-bob");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });

  it("forgets the payee when cancelled", async () => {
    const { user, onDeletePayee } = showPage();
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Delete" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(onDeletePayee).not.toHaveBeenCalled();
  });

  it("locks the row and the dialog while the delete runs, and keeps the dialog open on failure", async () => {
    const pending = deferred<void>();
    const { user } = showPage([ann, bob], { onDeletePayee: () => pending.promise });
    await user.click(row("Cafe Rouge").getByRole("button", { name: "Delete" }));
    const dialog = within(screen.getByRole("alertdialog"));
    await user.click(dialog.getByRole("button", { name: "Delete" }));
    expect(dialog.getByRole("button", { name: "Delete" })).toBeDisabled();
    expect(dialog.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(row("Cafe Rouge").getByRole("button", { name: "Edit", hidden: true })).toBeDisabled();
    expect(row("Cafe Rouge").getByRole("button", { name: "Delete", hidden: true })).toBeDisabled();
    expect(row("Acme Trading").getByRole("button", { name: "Delete", hidden: true })).toBeEnabled();
    await user.keyboard("{Escape}");
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();

    pending.reject(new Error(""));
    await waitFor(() => expect(dialog.getByRole("button", { name: "Delete" })).toBeEnabled());
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();
    expect(screen.getByRole("alert", { hidden: true })).toHaveTextContent("Failed to delete payee.");
    expect(row("Cafe Rouge").getByRole("button", { name: "Edit", hidden: true })).toBeEnabled();
    // Once no delete runs the dialog can be dismissed again.
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });
});
