// The voucher dialog and its pages against a stand-in host: paging, totals and words,
// saving with each kind of answer, the general variant, and the print deck.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { installFakeFetch, jsonResponse, type FetchCall } from "../host/testing/fake-network.ts";
import { loadWorkspaceProfile, type WorkspaceProfile } from "../app/services/workspace-profile.ts";
import { signIn } from "../templates/testing/fake-records-host.ts";
import { PaymentVoucherDialog, type PaymentVoucherDialogProps } from "./voucher-dialog.tsx";
import type { PaymentVoucher } from "./voucher-record.ts";
import type { PaymentVouchersAnswer } from "./voucher-record.ts";
import type { VoucherCheque } from "./voucher-model.ts";
import { queryKeys } from "../app/common/query-keys.ts";

const cheques = (count: number, extra: (index: number) => Partial<VoucherCheque> = () => ({})): VoucherCheque[] =>
  Array.from({ length: count }, (_, index) => ({
    id: `repeat-${index}`,
    number: index + 1,
    date: `${String(index + 1).padStart(2, "0")}/01/2026`,
    amount: "1,000.25",
    payee: "Palm Estates",
    memo: "",
    ...extra(index),
  }));

let client: QueryClient;
let registration: WorkspaceProfile;

beforeEach(() => {
  signIn({ companyName: "", accountName: "dune realty", companyAddress: "Office 4\r\nDubai", companyLogoUrl: "" });
  registration = loadWorkspaceProfile()!;
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  localStorage.clear();
});

function showDialog(props: Partial<PaymentVoucherDialogProps> = {}) {
  const all: PaymentVoucherDialogProps = {
    open: true,
    onOpenChange: () => {},
    registration,
    bank: { name: "Emirates NBD" },
    template: { id: "t-1", name: "ENBD Standard", bankLabel: "ENBD" },
    cheques: cheques(2),
    voucherNo: "C-9",
    customer: "Sara",
    unit: "U-12",
    contactNo: "",
    propertyRef: "",
    memo: "Rent",
    currencyCode: "USD",
    decimalPlaces: 2,
    printActive: false,
    onPrint: () => {},
    ...props,
  };
  const view = render(
    <QueryClientProvider client={client}>
      <PaymentVoucherDialog {...all} />
    </QueryClientProvider>,
  );
  return { ...view, rerenderWith: (more: Partial<PaymentVoucherDialogProps>) =>
    view.rerender(
      <QueryClientProvider client={client}>
        <PaymentVoucherDialog {...all} {...more} />
      </QueryClientProvider>,
    ) };
}

const dialogPages = () => within(screen.getByRole("dialog")).getAllByText(/^Page \d+ of \d+$/).map((label) => label.closest("section")!);
const deck = () => document.body.querySelector<HTMLElement>('[data-print-deck-root="payment-voucher"]')!;

// Each test renders a page and waits on its answers; a loaded machine needs more than 5 s.
describe("voucher pages", () => {
  it("puts 12 cheques on one page with the total and the signatures", () => {
    showDialog({ cheques: cheques(12) });
    const [page] = dialogPages();
    expect(dialogPages()).toHaveLength(1);
    expect(within(page).getAllByRole("row")).toHaveLength(1 + 12 + 1);
    expect(within(page).getByText("Total :")).toBeInTheDocument();
    expect(within(page).getByText("Received By")).toBeInTheDocument();
    expect(within(page).getAllByText("12,003.00")).toHaveLength(2);
    expect(within(page).getByText("** Twelve Thousand Three Only **")).toBeInTheDocument();
  });

  it("runs 13 cheques onto a continuation page holding one row, the total and the signatures", () => {
    showDialog({ cheques: cheques(13) });
    const [first, second] = dialogPages();
    expect(dialogPages()).toHaveLength(2);
    expect(within(first).getByText("Page 1 of 2")).toBeInTheDocument();
    expect(within(first).queryByText("Total :")).toBeNull();
    expect(within(first).queryByText("Prepared By")).toBeNull();
    expect(within(first).queryByText("Voucher Continuation")).toBeNull();
    expect(within(second).getByText("Voucher Continuation")).toBeInTheDocument();
    expect(within(second).queryByText("Paid To")).toBeNull();
    const rows = within(second).getAllByRole("row");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Cheque NoCheque DatePayeeRemarksAmount",
      "1313 Jan 2026Palm EstatesRent1,000.25",
      "Total :13,003.25",
    ]);
    // Both pages carry the first cheque's date and the voucher number.
    for (const page of [first, second]) {
      expect(within(page).getByText("Date: 01 Jan 2026")).toBeInTheDocument();
      expect(within(page).getByText("No : C-9")).toBeInTheDocument();
    }
    // The deck holds the same pages for the printer.
    expect(deck().querySelectorAll(".print-page")).toHaveLength(2);
  });

  it("shows the account name and its initials, the address in lines, and every text as text", () => {
    showDialog({
      cheques: cheques(1, () => ({ payee: "<b>Palm</b>", memo: "", amount: "oops" })),
      voucherNo: "",
      customer: "",
      unit: "",
      memo: "",
      currencyCode: "USD",
    });
    const [page] = dialogPages();
    expect(within(page).getByText("dune realty")).toBeInTheDocument();
    expect(within(page).getByText("DU")).toBeInTheDocument();
    expect(within(page).getByText("Office 4")).toBeInTheDocument();
    expect(within(page).getByText("Dubai")).toBeInTheDocument();
    expect(within(page).getByText("No : -")).toBeInTheDocument();
    expect(page.querySelector("b")).toBeNull();
    const row = within(page).getAllByRole("row")[1];
    expect(row.textContent).toBe("101 Jan 2026<b>Palm</b>-oops");
    // The unreadable amount adds nothing; a USD voucher still labels its words in dirhams.
    expect(within(page).getByText("** Zero Only **").previousSibling).toHaveTextContent("Sum of Dhs.");
    expect(within(page).getByText("Being").nextSibling).toHaveTextContent(/^-$/);
  });
});

describe("saving", () => {
  const saved = (body: Record<string, unknown>) => ({ ...body, id: "v-1", createdAt: "2026-01-02T00:00:00+00:00", updatedAt: "2026-01-02T00:00:00+00:00" });

  it("sends the voucher once per click and puts the saved record at the front of the cached list", async () => {
    const older = { ...saved({ voucherNo: "old" }), id: "v-0" } as unknown as PaymentVoucher;
    client.setQueryData<PaymentVouchersAnswer>(queryKeys.paymentVouchers, { jobs: [older] });
    const calls = installFakeFetch((call) =>
      call.method === "POST" ? jsonResponse(200, { job: saved(call.json as Record<string, unknown>) }) : jsonResponse(200, { jobs: [] }),
    );
    showDialog({ cheques: cheques(2, (index) => ({ memo: index === 0 ? "first" : "" })) });
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Payment voucher saved.");
    const posts = calls.filter((call: FetchCall) => call.method === "POST");
    expect(posts).toHaveLength(1);
    expect(posts[0].url.pathname).toBe("/api/app/payment-vouchers");
    expect(posts[0].json).toEqual({
      templateId: "t-1",
      templateName: "ENBD Standard",
      bankLabel: "Emirates NBD",
      voucherNo: "C-9",
      customer: "Sara",
      unit: "U-12",
      contactNo: "",
      propertyRef: "",
      memo: "Rent",
      currencyCode: "USD",
      decimalPlaces: 2,
      totalAmount: "2,000.50",
      chequeCount: 2,
      cheques: [
        { number: 1, date: "01/01/2026", amount: "1,000.25", payee: "Palm Estates", remarks: "first" },
        { number: 2, date: "02/01/2026", amount: "1,000.25", payee: "Palm Estates", remarks: "" },
      ],
    });
    expect(client.getQueryData<PaymentVouchersAnswer>(queryKeys.paymentVouchers)!.jobs.map((job) => job.id)).toEqual(["v-1", "v-0"]);
  });

  it("keeps the cached list free of a second copy of the same record", async () => {
    installFakeFetch(() => jsonResponse(200, { job: saved({}) }));
    client.setQueryData<PaymentVouchersAnswer>(queryKeys.paymentVouchers, { jobs: [] });
    showDialog();
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Payment voucher saved.");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Payment voucher saved.");
    expect(client.getQueryData<PaymentVouchersAnswer>(queryKeys.paymentVouchers)!.jobs.map((job) => job.id)).toEqual(["v-1"]);
  });

  it.each([
    ["an answer without a record", () => jsonResponse(200, { job: null }), "This payment voucher job is already saved."],
    ["a refusal", () => jsonResponse(403, { error: "This workstation has been removed." }), "This workstation has been removed."],
    ["a refusal without a message", () => jsonResponse(500, {}), "Admin API request failed."],
  ])("reports %s in the footer and keeps the dialog open", async (_, answer, note) => {
    installFakeFetch(answer as () => Response);
    const onOpenChange = vi.fn();
    showDialog({ onOpenChange });
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    const footerNote = await screen.findByRole(note === "This payment voucher job is already saved." ? "status" : "alert");
    expect(footerNote).toHaveTextContent(note);
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(client.getQueryData(queryKeys.paymentVouchers)).toBeUndefined();
  });

  it("clears the note when closed", async () => {
    installFakeFetch(() => jsonResponse(200, { job: null }));
    const onOpenChange = vi.fn();
    const view = showDialog({ onOpenChange });
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("This payment voucher job is already saved.");
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    view.rerenderWith({ onOpenChange, open: true });
    expect(screen.queryByText("This payment voucher job is already saved.")).toBeNull();
  });
});

describe("the general variant", () => {
  it("is one page without Save, with the cheque's details and one row of memo and total when there are no payment details", () => {
    showDialog({
      variant: "general",
      cheques: cheques(1, () => ({ amount: "750.00" })),
      chequeNumber: 104,
      chequeDate: "09/09/2025",
      issueDate: "10/09/2025",
      payeeName: "Ali Traders",
      memo: "Office chairs",
    });
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).queryByRole("button", { name: "Save" })).toBeNull();
    expect(within(dialog).queryByText(/^Page /)).toBeNull();
    expect(within(dialog).getByText("Date: 10 Sep 2025")).toBeInTheDocument();
    expect(within(dialog).getByText("104")).toBeInTheDocument();
    expect(within(dialog).getByText("09 Sep 2025")).toBeInTheDocument();
    expect(within(dialog).getByText("Ali Traders")).toBeInTheDocument();
    const rows = within(dialog).getAllByRole("row").map((row) => row.textContent);
    expect(rows).toEqual(["Doc NoDateRef NoDescriptionAmount", "Office chairs750.00", "Total :750.00"]);
  });

  it("lists payment details with dashes for empty cells, and hides an empty remark", () => {
    showDialog({
      variant: "general",
      cheques: cheques(1, () => ({ amount: "300.00" })),
      memo: "  ",
      paymentDetails: [
        { id: "d1", docNo: "INV-1", date: "01/09/2025", refNo: "", description: "Line one\nline two", amount: "100.00" },
        { id: "d2", docNo: "", date: "", refNo: "R-2", description: "", amount: "" },
      ],
    });
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).queryByText("Remarks")).toBeNull();
    const rows = within(dialog).getAllByRole("row").map((row) => row.textContent);
    expect(rows.slice(1)).toEqual(["INV-101 Sep 2025-Line one\nline two100.00", "--R-2--", "Total :300.00"]);
  });
});

describe("the print deck", () => {
  it("stays in the document while the dialog is closed and is active exactly while printing", async () => {
    const onPrint = vi.fn();
    const view = showDialog({ open: false, onPrint });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(deck()).toHaveAttribute("data-print-active", "false");
    expect(deck()).toHaveAttribute("data-print-deck-settled", "true");
    expect(deck()).toHaveAttribute("aria-hidden", "true");
    expect(deck().parentElement).toBe(document.body);
    view.rerenderWith({ open: true, onPrint, printActive: true });
    expect(deck()).toHaveAttribute("data-print-active", "true");
    await userEvent.click(screen.getByRole("button", { name: "Print" }));
    expect(onPrint).toHaveBeenCalledTimes(1);
  });
});
