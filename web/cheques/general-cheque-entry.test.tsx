// The entry page and the lists against a stand-in host: the number the page starts on and
// keeps, and every failed save, print, delete and status change reported in a toast.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { toast } from "sonner";
import type { Bank, Chequebook, ChequeTemplate } from "../app/common/records.ts";
import { normalizeWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { jsonResponse } from "../host/testing/fake-network.ts";
import { heldAnswer, hostBase, signIn } from "../templates/testing/fake-records-host.ts";
import { ChequesList } from "./cheques-list.tsx";
import { GeneralChequeEntry } from "./general-cheque-entry.tsx";
import type { StoredGeneralCheque } from "./general-cheque-model.ts";
import { installChequesHost, type FakeChequesHost } from "./testing/fake-cheques-host.ts";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const bank: Bank = { id: "b-1", name: "Harbour Bank" };
const template = {
  id: "t-1",
  name: "Classic",
  bankId: "b-1",
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: `${hostBase}/assets/t-1.png`,
  imageWidth: 560,
  imageHeight: 256,
  fontSize: 12,
  fields: [],
} as ChequeTemplate;
const chequebook = { id: "cb-1", bank, template, startingChequeNumber: 100, endingChequeNumber: 110 } as Chequebook;

const stored = (id: string, extra: Partial<StoredGeneralCheque> = {}): StoredGeneralCheque => ({
  id,
  chequebookId: "cb-1",
  bank,
  template,
  payee: `Payee ${id}`,
  payeeName: `Payee ${id}`,
  amount: "10.00",
  status: "Issued",
  paymentDetails: [],
  ...extra,
});

let host: FakeChequesHost;

beforeEach(() => {
  localStorage.clear();
  signIn({ appType: "GENERAL" });
  vi.mocked(toast.error).mockReset();
  vi.mocked(toast.success).mockReset();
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

function showEntry(
  cheques: StoredGeneralCheque[],
  initialCheque: StoredGeneralCheque | null = null,
  onBack = vi.fn(),
  prepare: (host: FakeChequesHost) => void = () => {},
  client?: QueryClient,
) {
  host = installChequesHost({ banks: [bank], templates: { "b-1": [template] }, cheques });
  prepare(host);
  const user = show(
    <GeneralChequeEntry
      chequebook={chequebook}
      registration={normalizeWorkspaceProfile({ appType: "GENERAL", companyName: "Harbour Office" })}
      payees={[]}
      initialCheque={initialCheque}
      onSavePayee={vi.fn()}
      onBack={onBack}
    />,
    client,
  );
  return { user, onBack };
}

const numberTrigger = () => screen.getByRole("combobox", { name: "Cheque No" });

async function pickNumber(user: ReturnType<typeof userEvent.setup>, label: string) {
  await user.click(numberTrigger());
  await user.click(within(screen.getByRole("listbox", { name: "Cheque numbers" })).getByRole("option", { name: label }));
}

describe("the cheque number", () => {
  it("starts a new cheque on the next number and keeps No cheque number once chosen", async () => {
    const used = [100, 101, 102, 103].map((number) => stored(`g${number}`, { chequeNumber: number }));
    const { user } = showEntry(used);
    await waitFor(() => expect(numberTrigger()).toHaveTextContent("104"));

    await pickNumber(user, "No cheque number");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(host.saved()).toHaveLength(1));
    expect(host.saved()[0].chequeNumber).toBeNull();
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Cheque saved."));
    // The save refreshed the numbers in use; the choice stands.
    await waitFor(() => expect(host.lists("/api/app/general-cheques")).toBeGreaterThan(1));
    expect(numberTrigger()).toHaveTextContent("No cheque number");

    await user.click(screen.getByRole("button", { name: "Reset" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Reset" }));
    await waitFor(() => expect(numberTrigger()).toHaveTextContent("104"));
  });

  it("starts on a number from a fresh read when the list of an earlier visit is still kept", async () => {
    // Another workstation used 102 to 105 since this chequebook was last open here.
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 60_000 } } });
    client.setQueryData(["general-cheques", "cb-1"], [100, 101].map((number) => stored(`g${number}`, { chequeNumber: number })), {
      updatedAt: Date.now() - 60_000,
    });
    const used = [100, 101, 102, 103, 104, 105].map((number) => stored(`g${number}`, { chequeNumber: number }));
    showEntry(used, null, vi.fn(), () => {}, client);
    await waitFor(() => expect(numberTrigger()).toHaveTextContent("106"));
    expect(host.lists("/api/app/general-cheques")).toBe(1);
  });

  it("keeps a loaded cheque's own number choosable and picks none for one saved without", async () => {
    const used = [stored("a", { chequeNumber: 105 }), stored("b", { chequeNumber: 106 })];
    const { user } = showEntry(used, used[0]);
    await waitFor(() => expect(host.lists("/api/app/general-cheques")).toBe(1));
    expect(numberTrigger()).toHaveTextContent("105");
    await user.click(numberTrigger());
    const options = within(screen.getByRole("listbox", { name: "Cheque numbers" }));
    expect(options.getByRole("option", { name: "105" })).toHaveAttribute("aria-selected", "true");
    await user.keyboard("{Escape}");
    // Reset makes a new cheque of the loaded one: it starts on no number, not the suggestion.
    await user.click(screen.getByRole("button", { name: "Reset" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Reset" }));
    expect(numberTrigger()).toHaveTextContent("No cheque number");
    cleanup();

    showEntry(used, stored("c", { chequeNumber: null }));
    await waitFor(() => expect(host.lists("/api/app/general-cheques")).toBe(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(numberTrigger()).toHaveTextContent("No cheque number");
  });
});

describe("a chequebook whose bank or template was removed", () => {
  const renderEntry = (book: Chequebook, initialCheque: StoredGeneralCheque | null, onBack = vi.fn()) => {
    show(
      <GeneralChequeEntry
        chequebook={book}
        registration={normalizeWorkspaceProfile({ appType: "GENERAL" })}
        payees={[]}
        initialCheque={initialCheque}
        onSavePayee={vi.fn()}
        onBack={onBack}
      />,
    );
    return onBack;
  };

  it("shows why instead of the entry when the chequebook comes without its bank", async () => {
    host = installChequesHost({ banks: [bank], templates: { "b-1": [template] } });
    const onBack = renderEntry({ ...chequebook, bank: null, template: null }, null);
    const notice = await screen.findByRole("alert");
    expect(notice).toHaveTextContent("The bank of this chequebook was removed from Templates & Banks.");
    expect(notice).toHaveTextContent("Edit the chequebook under Your Chequebooks to choose another bank and template.");
    expect(screen.queryByRole("toolbar", { name: "Cheque actions" })).toBeNull();
    screen.getByRole("button", { name: "Back" }).click();
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it("opens a saved cheque of it with the same explanation and writes nothing", async () => {
    // The cheque still holds its copies; the chequebook list says they are gone.
    host = installChequesHost({
      banks: [bank],
      templates: { "b-1": [template] },
      chequebooks: [{ id: "cb-1", bankId: "b-deleted", templateId: "t-deleted" }],
      cheques: [stored("g1")],
    });
    renderEntry({ id: "cb-1", bank, template, startingChequeNumber: null, endingChequeNumber: null }, stored("g1"));
    const notice = await screen.findByRole("alert");
    expect(notice).toHaveTextContent("The bank of this chequebook was removed");
    expect(notice).toHaveTextContent("The saved cheque is kept as it is.");
    expect(host.calls.filter((call) => call.method !== "GET")).toEqual([]);
    expect(host.cheques).toEqual([stored("g1")]);
  });
});

describe("saving", () => {
  it("waits for the template's adjustments, so the stored copy carries them", async () => {
    const held = heldAnswer();
    const { user } = showEntry([], null, vi.fn(), (fake) => (fake.routes["GET /api/app/template-overrides"] = held.route));
    await waitFor(() => expect(numberTrigger()).toHaveTextContent("100"));
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();

    held.release(jsonResponse(200, { override: { templateId: "t-1", fontSize: 21, fields: [] } }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Save" })).toBeEnabled());
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(host.saved()).toHaveLength(1));
    expect(host.saved()[0].template).toEqual(expect.objectContaining({ id: "t-1", fontSize: 21 }));
  });
});

describe("failures", () => {
  it("toasts a failed save, and a print whose save fails opens no print dialog", async () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    const { user } = showEntry([]);
    host.routes["POST /api/app/general-cheques"] = () => jsonResponse(500, { error: "The private database lock was poisoned." });
    await waitFor(() => expect(numberTrigger()).toHaveTextContent("100"));
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The private database lock was poisoned."));
    await user.click(screen.getByRole("button", { name: "Print" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledTimes(2));
    expect(print).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog", { name: "Cheque Preview" })).toBeNull();
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("toasts a failed delete and stays on the cheque", async () => {
    const cheque = stored("g1", { chequeNumber: 100 });
    const { user, onBack } = showEntry([cheque], cheque);
    host.routes["DELETE /api/app/general-cheques"] = () => jsonResponse(500, { error: "Disk full." });
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Disk full."));
    expect(onBack).not.toHaveBeenCalled();
    expect(host.cheques).toHaveLength(1);
  });

  it("toasts a failed status change and a failed delete in the lists, keeping the rows as they were", async () => {
    host = installChequesHost({ banks: [bank], templates: { "b-1": [template] }, cheques: [stored("g1", { status: "Delivered" })] });
    host.routes["PUT /api/app/general-cheques"] = () => jsonResponse(500, { error: "Status not saved." });
    host.routes["DELETE /api/app/general-cheques"] = () => jsonResponse(500, { error: "Not deleted." });
    const user = show(<ChequesList mode="reconciliation" onOpenCheque={vi.fn()} />);
    const choice = await screen.findByRole("combobox", { name: "Status of Payee g1" });
    await user.click(choice);
    await user.click(screen.getByRole("option", { name: "Honored" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Status not saved."));
    expect(screen.getByRole("combobox", { name: "Status of Payee g1" })).toHaveTextContent("Delivered");
    cleanup();

    const directory = show(<ChequesList mode="directory" onOpenCheque={vi.fn()} />);
    await directory.click(await screen.findByRole("button", { name: "Delete Payee g1" }));
    await directory.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Not deleted."));
    expect(document.querySelectorAll("[data-slot=cheque-row]")).toHaveLength(1);
  });
});

describe("a stored status outside the six", () => {
  it("is shown as stored in both lists, and can be set to one of the six", async () => {
    const cheques = [stored("g1", { status: "Bounced" }), stored("g2"), stored("g3", { status: undefined })];
    host = installChequesHost({ banks: [bank], templates: { "b-1": [template] }, cheques });
    show(<ChequesList mode="directory" onOpenCheque={vi.fn()} />);
    await screen.findByRole("button", { name: "Delete Payee g1" });
    // One badge per row on narrow and one on wide screens.
    const badges = [...document.querySelectorAll("[data-slot=cheque-status-badge]")].map((badge) => badge.textContent);
    expect(new Set(badges)).toEqual(new Set(["Bounced", "Issued", "No status"]));
    cleanup();

    const user = show(<ChequesList mode="reconciliation" onOpenCheque={vi.fn()} />);
    const choice = await screen.findByRole("combobox", { name: "Status of Payee g1" });
    expect(choice).toHaveTextContent("Bounced");
    await user.click(choice);
    await user.click(screen.getByRole("option", { name: "Honored" }));
    await waitFor(() => expect(host.saved()).toEqual([expect.objectContaining({ id: "g1", status: "Honored" })]));
  });
});

describe("Excel Import", () => {
  it("replaces every row with the imported details and takes the file's voucher number", async () => {
    const { user } = showEntry([]);
    await user.type(screen.getByLabelText("Doc No 1"), "typed by hand");
    await user.click(screen.getByRole("button", { name: "Excel Import" }));
    const dialog = await screen.findByRole("dialog", { name: "Import Payment Details" });
    const file = new File(["Invoice No,Value,Voucher No\nINV-7,1200.5,PV-9\nINV-8,99.999,\n"], "invoices.csv", { type: "text/csv" });
    await user.upload(dialog.querySelector<HTMLInputElement>("#payment-details-import-file")!, file);
    await within(dialog).findByText("2 to import");
    await user.click(within(dialog).getByRole("button", { name: "Import" }));

    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect([1, 2, 3].map((n) => (screen.queryByLabelText(`Doc No ${n}`) as HTMLInputElement | null)?.value ?? null)).toEqual(["INV-7", "INV-8", null]);
    expect([1, 2].map((n) => (screen.getByLabelText(`Amount ${n}`) as HTMLInputElement).value)).toEqual(["1,200.5", "99.99"]);
    const total = screen.getByLabelText("Amount");
    expect(total).toHaveValue("1,300.49");
    expect(total).toHaveAttribute("readonly");
    expect(total).toHaveAccessibleDescription("Total of the payment details");
    expect(screen.getByLabelText("Voucher No")).toHaveValue("PV-9");
  });
});
