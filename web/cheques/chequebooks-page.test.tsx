// The chequebooks page against a stand-in host: the list and its cards, the add and edit
// form with its range rules, removal, and what each failure leaves behind.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { jsonResponse } from "../host/testing/fake-network.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { hostBase, heldAnswer, signIn } from "../templates/testing/fake-records-host.ts";
import { ChequebooksPage } from "./chequebooks-page.tsx";
import { installChequebookHost, type FakeChequebookHost, type SavedChequebook } from "./testing/fake-chequebook-host.ts";
import { blankPages, blankScreens, noPayees } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

const banks: Bank[] = [
  { id: "b-enbd", name: "Emirates NBD", source: "catalog", templateCount: 2 },
  { id: "b-gulf", name: "Gulf Trade Bank", source: "user", templateCount: 0, logoUrl: `${hostBase}/assets/gulf.png` },
];

const template = (id: string, bankId: string, extra: Partial<ChequeTemplate> = {}): ChequeTemplate => ({
  id,
  name: `Leaf ${id}`,
  bankId,
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: `${hostBase}/assets/${id}.png`,
  imageWidth: 560,
  imageHeight: 261,
  chequeWidthMm: 175,
  chequeHeightMm: 80,
  fontSize: 18,
  fields: [],
  ...extra,
});

const templates = {
  "b-enbd": [template("t-std", "b-enbd", { source: "catalog" }), template("t-own", "b-enbd", { source: "user" })],
  "b-gulf": [template("t-gulf", "b-gulf", { source: "user" })],
};

const book = (id: string, extra: Partial<SavedChequebook> = {}): SavedChequebook => ({
  id,
  bankId: "b-enbd",
  templateId: "t-std",
  accountNumber: `ACC-${id}`,
  ...extra,
});

let host: FakeChequebookHost;

beforeEach(() => {
  localStorage.clear();
  signIn({ appType: "GENERAL" });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function show(node: ReactNode, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
  return userEvent.setup();
}

function showPage(chequebooks: SavedChequebook[], onOpenChequebook = vi.fn()) {
  host = installChequebookHost({ banks, templates, chequebooks });
  return { user: show(<ChequebooksPage onOpenChequebook={onOpenChequebook} />), onOpenChequebook };
}

const submitButton = (name: "Create chequebook" | "Save chequebook") => screen.getByRole("button", { name });
const cards = () => within(screen.getByRole("list", { name: "Chequebooks" })).getAllByRole("listitem");
const leavesBox = () => document.querySelector('[data-slot="cheque-leaves"]')!;

async function chooseBank(user: ReturnType<typeof userEvent.setup>, name: string, search = "") {
  await user.click(screen.getByRole("combobox", { name: "1. Bank" }));
  if (search) await user.type(screen.getByRole("textbox", { name: "Search banks" }), search);
  await user.click(screen.getByRole("option", { name }));
}

describe("the chequebook list", () => {
  it("shows the loading screen, then one card per chequebook in the list's order", async () => {
    const { user, onOpenChequebook } = showPage([
      book("one", { startingChequeNumber: 1001, endingChequeNumber: 1050, chequeLeafCount: 50 }),
      book("two", { bankId: "b-gulf", templateId: "t-gulf", chequeLeafCount: 25 }),
    ]);
    expect(screen.getByRole("status", { name: "Loading Your Chequebooks" })).toBeInTheDocument();
    expect(await screen.findByRole("heading", { name: "Choose your chequebook to print cheque" })).toBeInTheDocument();

    const [first, second] = cards();
    expect(first).toHaveTextContent("Leaf t-std");
    expect(first).toHaveTextContent("Emirates NBD");
    expect(first).toHaveTextContent("AccountACC-one");
    expect(first).toHaveTextContent("Cheques1001-1050");
    expect(first).toHaveTextContent("Leaves50");
    expect(second).toHaveTextContent("Gulf Trade Bank");
    expect(second).toHaveTextContent("ChequesNot set");
    expect(second).toHaveTextContent("Leaves25");
    expect(first.querySelector("img")).toHaveAttribute("src", `${hostBase}/assets/t-std.png`);

    await user.click(within(second).getByRole("button", { name: "Open Leaf t-gulf" }));
    expect(onOpenChequebook).toHaveBeenCalledWith(
      expect.objectContaining({ id: "two", accountNumber: "ACC-two", bank: banks[1], template: templates["b-gulf"][0] }),
    );
    // The press itself starts reading the chequebook's cheques for the entry's next number.
    const chequeReads = host.calls.filter((call) => call.method === "GET" && call.url.pathname === "/api/app/general-cheques");
    expect(chequeReads.map((call) => Object.fromEntries(call.url.searchParams))).toEqual([{ chequebookId: "two", page: "1", pageSize: "50" }]);
  });

  it("is the add form, without Back or Cancel, while there is no chequebook", async () => {
    showPage([]);
    expect(await screen.findByRole("heading", { name: "Add Chequebook" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(leavesBox()).toHaveTextContent("Set a cheque range to calculate");
  });

  it("shows a failed reload above the cards it still has", async () => {
    host = installChequebookHost({ banks, templates, chequebooks: [] });
    host.routes["GET /api/app/chequebooks"] = () => jsonResponse(500, { error: "Database is locked." });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    client.setQueryData(["chequebooks"], [{ ...book("one"), bank: banks[0], template: templates["b-enbd"][0] }]);
    show(<ChequebooksPage onOpenChequebook={vi.fn()} />, client);
    expect(await screen.findByRole("alert")).toHaveTextContent("Database is locked.");
    expect(cards()).toHaveLength(1);
  });

  it("shows the add form without the message when the first load fails", async () => {
    host = installChequebookHost({ banks, templates, chequebooks: [] });
    host.routes["GET /api/app/chequebooks"] = () => jsonResponse(500, { error: "Database is locked." });
    show(<ChequebooksPage onOpenChequebook={vi.fn()} />);
    expect(await screen.findByRole("heading", { name: "Add Chequebook" })).toBeInTheDocument();
    expect(screen.queryByText("Database is locked.")).toBeNull();
  });
});

describe("a chequebook whose bank or template was removed", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["bank and template answered null", { bank: null, template: null }, "The bank of this chequebook was removed"],
    ["template left out", { template: undefined }, "The cheque template of this chequebook was removed"],
  ])("with its %s says why, opens no entry and leads to the edit form", async (_case, answered, reason) => {
    host = installChequebookHost({ banks, templates, chequebooks: [book("gone")] });
    host.routes["GET /api/app/chequebooks"] = () =>
      jsonResponse(200, { chequebooks: [{ ...book("gone"), bank: banks[0], template: templates["b-enbd"][0], ...answered }] });
    const onOpenChequebook = vi.fn();
    const user = show(<ChequebooksPage onOpenChequebook={onOpenChequebook} />);
    const [card] = await screen.findAllByRole("listitem");
    expect(within(card).getByRole("note")).toHaveTextContent(reason);

    await user.click(within(card).getByRole("button", { name: /^Choose another bank and template for / }));
    expect(onOpenChequebook).not.toHaveBeenCalled();
    expect(await screen.findByRole("heading", { name: "Edit Chequebook" })).toBeInTheDocument();
    await chooseBank(user, "Gulf Trade Bank");
    await user.click(await screen.findByRole("button", { name: "Leaf t-gulf" }));
    await user.click(submitButton("Save chequebook"));
    await screen.findByRole("heading", { name: "Choose your chequebook to print cheque" });
    expect(host.sent()[0]).toEqual({ method: "PUT", body: expect.objectContaining({ chequebookId: "gone", bankId: "b-gulf", templateId: "t-gulf" }) });
  });
});

describe("adding a chequebook", () => {
  it("sends the bank, template, trimmed account and the range with its leaf count, then lists it", async () => {
    const { user } = showPage([]);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    expect(screen.getByText("Select a bank first to load its cheque templates.")).toBeInTheDocument();
    expect(submitButton("Create chequebook")).toBeDisabled();

    await chooseBank(user, "Gulf Trade Bank", "  GULF ");
    expect(screen.getByRole("combobox", { name: "1. Bank" })).toHaveTextContent("Gulf Trade Bank");
    await user.click(await screen.findByRole("button", { name: "Leaf t-gulf" }));
    expect(screen.getByRole("button", { name: "Leaf t-gulf" })).toHaveAttribute("aria-pressed", "true");
    await user.type(screen.getByRole("textbox", { name: "2. Account Number" }), "  0012-345  ");
    await user.type(screen.getByPlaceholderText("Starting cheque no."), "1001");
    await user.type(screen.getByPlaceholderText("Ending cheque no."), "1050");
    expect(leavesBox()).toHaveTextContent("50");

    await user.click(submitButton("Create chequebook"));
    expect(await screen.findByRole("heading", { name: "Choose your chequebook to print cheque" })).toBeInTheDocument();
    expect(host.sent()).toEqual([
      {
        method: "POST",
        body: { bankId: "b-gulf", templateId: "t-gulf", accountNumber: "0012-345", startingChequeNumber: 1001, endingChequeNumber: 1050, chequeLeafCount: 50 },
      },
    ]);
    expect(cards()[0]).toHaveTextContent("Cheques1001-1050");
  });

  it("sends no numbers and no leaf count for an empty range", async () => {
    const { user } = showPage([]);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await chooseBank(user, "Emirates NBD");
    await user.click(await screen.findByRole("button", { name: "Leaf t-own" }));
    await user.type(screen.getByRole("textbox", { name: "2. Account Number" }), "77");
    await user.click(submitButton("Create chequebook"));
    await screen.findByRole("list", { name: "Chequebooks" });
    expect(host.sent()[0].body).toEqual({ bankId: "b-enbd", templateId: "t-own", accountNumber: "77" });
  });

  it.each([
    ["only a starting number", "5", ""],
    ["only an ending number", "", "9"],
    ["a start of 0", "0", "9"],
    ["an end below the start", "20", "10"],
  ])("keeps the submit button disabled with %s", async (_case, start, end) => {
    const { user } = showPage([]);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await chooseBank(user, "Emirates NBD");
    await user.click(await screen.findByRole("button", { name: "Leaf t-std" }));
    await user.type(screen.getByRole("textbox", { name: "2. Account Number" }), "77");
    expect(submitButton("Create chequebook")).toBeEnabled();
    if (start) await user.type(screen.getByPlaceholderText("Starting cheque no."), start);
    if (end) await user.type(screen.getByPlaceholderText("Ending cheque no."), end);
    expect(submitButton("Create chequebook")).toBeDisabled();
    expect(leavesBox()).toHaveTextContent("Set a cheque range to calculate");
  });

  it("filters the bank panel, says when nothing matches, and a new bank clears the template", async () => {
    const { user } = showPage([]);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await chooseBank(user, "Emirates NBD");
    await user.click(await screen.findByRole("button", { name: "Leaf t-std" }));
    await user.click(screen.getByRole("combobox", { name: "1. Bank" }));
    const panel = screen.getByRole("listbox", { name: "Banks" });
    expect(within(panel).getByRole("option", { name: "Emirates NBD" })).toHaveAttribute("aria-selected", "true");
    await user.type(screen.getByRole("textbox", { name: "Search banks" }), "zzz");
    expect(within(panel).getByText("No banks found.")).toBeInTheDocument();
    await user.clear(screen.getByRole("textbox", { name: "Search banks" }));
    await user.click(within(panel).getByRole("option", { name: "Gulf Trade Bank" }));
    expect(screen.queryByRole("listbox", { name: "Banks" })).toBeNull();
    expect(await screen.findByRole("button", { name: "Leaf t-gulf" })).toHaveAttribute("aria-pressed", "false");
    await user.click(screen.getByRole("combobox", { name: "1. Bank" }));
    expect(screen.getByRole("textbox", { name: "Search banks" })).toHaveValue("");
  });

  it("closes the bank panel on a press outside it", async () => {
    const { user } = showPage([]);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await user.click(screen.getByRole("combobox", { name: "1. Bank" }));
    expect(screen.getByRole("listbox", { name: "Banks" })).toBeInTheDocument();
    await user.click(screen.getByRole("heading", { name: "Add Chequebook" }));
    expect(screen.queryByRole("listbox", { name: "Banks" })).toBeNull();
  });

  it("keeps the form and its values when the host refuses the save", async () => {
    const { user } = showPage([]);
    host.routes["POST /api/app/chequebooks"] = () => jsonResponse(500, { error: "Disk full." });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await chooseBank(user, "Emirates NBD");
    await user.click(await screen.findByRole("button", { name: "Leaf t-std" }));
    await user.type(screen.getByRole("textbox", { name: "2. Account Number" }), "77");
    await user.click(submitButton("Create chequebook"));
    await waitFor(() => expect(submitButton("Create chequebook")).not.toHaveAttribute("aria-busy", "true"));
    expect(submitButton("Create chequebook")).toBeEnabled();
    expect(screen.getByRole("textbox", { name: "2. Account Number" })).toHaveValue("77");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the bank list's and the template list's failures in the form", async () => {
    host = installChequebookHost({ banks, templates, chequebooks: [] });
    host.routes["GET /api/app/cheque-templates"] = () => jsonResponse(500, { error: "Templates are unavailable." });
    const user = show(<ChequebooksPage onOpenChequebook={vi.fn()} />);
    await screen.findByRole("heading", { name: "Add Chequebook" });
    await chooseBank(user, "Emirates NBD");
    expect(await screen.findByRole("alert")).toHaveTextContent("Templates are unavailable.");

    cleanup();
    host.routes["GET /api/app/banks"] = () => jsonResponse(500, { error: "Banks are unavailable." });
    show(<ChequebooksPage onOpenChequebook={vi.fn()} />);
    expect(await screen.findByRole("alert")).toHaveTextContent("Banks are unavailable.");
    expect(screen.getByRole("heading", { name: "Add Chequebook" })).toBeInTheDocument();
  });
});

describe("editing and removing", () => {
  it("fills the form from the chequebook and sends the update under its id", async () => {
    const { user } = showPage([book("one", { startingChequeNumber: 1001, endingChequeNumber: 1025, chequeLeafCount: 25 }), book("two")]);
    await screen.findByRole("list", { name: "Chequebooks" });
    await user.click(within(cards()[0]).getByRole("button", { name: "Edit Leaf t-std" }));
    expect(await screen.findByRole("heading", { name: "Edit Chequebook" })).toBeInTheDocument();
    expect(screen.getByRole("combobox", { name: "1. Bank" })).toHaveTextContent("Emirates NBD");
    expect(screen.getByRole("textbox", { name: "2. Account Number" })).toHaveValue("ACC-one");
    expect(screen.getByPlaceholderText("Starting cheque no.")).toHaveValue(1001);
    expect(await screen.findByRole("button", { name: "Leaf t-std" })).toHaveAttribute("aria-pressed", "true");

    // Clearing the range keeps the stored leaf count.
    await user.clear(screen.getByPlaceholderText("Starting cheque no."));
    await user.clear(screen.getByPlaceholderText("Ending cheque no."));
    expect(leavesBox()).toHaveTextContent("25");
    await user.click(submitButton("Save chequebook"));
    await screen.findByRole("list", { name: "Chequebooks" });
    expect(host.sent()).toEqual([
      { method: "PUT", body: { chequebookId: "one", bankId: "b-enbd", templateId: "t-std", accountNumber: "ACC-one", chequeLeafCount: 25 } },
    ]);
  });

  it("drops a template that its bank no longer has, and Back returns to the list unchanged", async () => {
    const { user } = showPage([book("one", { templateId: "t-gone" })]);
    await screen.findByRole("list", { name: "Chequebooks" });
    // The chequebook has no template to name it by.
    await user.click(screen.getByRole("button", { name: "Edit Template removed" }));
    await screen.findByRole("button", { name: "Leaf t-std" });
    expect(screen.queryAllByRole("button", { pressed: true })).toEqual([]);
    expect(submitButton("Save chequebook")).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Back" }));
    expect(await screen.findByRole("list", { name: "Chequebooks" })).toBeInTheDocument();
    expect(host.sent()).toEqual([]);
  });

  it("asks before removing, and removes by id", async () => {
    const { user } = showPage([book("one"), book("two", { templateId: "t-own" })]);
    await screen.findByRole("list", { name: "Chequebooks" });
    await user.click(screen.getByRole("button", { name: "Remove Leaf t-own" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByRole("heading")).toHaveTextContent("Remove chequebook?");
    expect(dialog).toHaveTextContent("This will remove Leaf t-own from your saved chequebooks.");
    await user.click(within(dialog).getByRole("button", { name: "Remove" }));
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(host.sent()).toEqual([{ method: "DELETE", body: { chequebookId: "two" } }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("holds both dialog buttons while the removal runs and keeps the card when it fails", async () => {
    const { user } = showPage([book("one")]);
    const held = heldAnswer();
    host.routes["DELETE /api/app/chequebooks"] = held.route;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await screen.findByRole("list", { name: "Chequebooks" });
    await user.click(screen.getByRole("button", { name: "Remove Leaf t-std" }));
    const dialog = await screen.findByRole("alertdialog");
    await user.click(within(dialog).getByRole("button", { name: "Remove" }));
    expect(within(dialog).getByRole("button", { name: "Remove" })).toBeDisabled();
    expect(within(dialog).getByRole("button", { name: "Cancel" })).toBeDisabled();
    held.release(jsonResponse(500, { error: "Disk full." }));
    await waitFor(() => expect(within(dialog).getByRole("button", { name: "Remove" })).toBeEnabled());
    expect(screen.getByRole("alertdialog")).toBe(dialog);
    expect(document.querySelectorAll('[data-slot="chequebook-card"]')).toHaveLength(1);
  });
});

describe("inside the frame", () => {
  it("is the start view of a GENERAL workspace and opens a chequebook in cheque entry", async () => {
    host = installChequebookHost({ banks, templates, chequebooks: [book("one")] });
    const services: FrameServices = {
      host: {
        startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
        stopPrivateServer: async () => ({}),
        abortCatalogSync: () => {},
      },
      payees: noPayees,
      screens: blankScreens,
      pages: {
        ...blankPages,
        ChequebooksPage: defaultFrameServices.pages.ChequebooksPage,
        GeneralChequeEntry: ({ chequebook }) => <p>Entry for {chequebook.id} on {chequebook.template?.id}</p>,
      },
    };
    renderAppRoot(services, { queryClient: new QueryClient({ defaultOptions: { queries: { retry: false } } }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Open Leaf t-std" }));
    expect(await screen.findByText("Entry for one on t-std")).toBeInTheDocument();
  });
});
