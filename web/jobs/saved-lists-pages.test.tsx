// The saved jobs and saved vouchers pages against a stand-in host that pages and filters
// the way the Private host does: deleting at the end of a page, opening, failures, and the
// voucher viewer with its print deck.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { installFakeFetch, jsonResponse, type FetchCall } from "../host/testing/fake-network.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { signIn } from "../templates/testing/fake-records-host.ts";
import { PaymentVouchersPage } from "./payment-vouchers-page.tsx";
import { SavedChequeJobsPage } from "./saved-cheque-jobs-page.tsx";

type Job = Record<string, unknown> & { id: string };

const job = (index: number, extra: Partial<Job> = {}): Job => ({
  id: `job-${index}`,
  payee: `Tenant ${index}`,
  bank: { id: "b-1", name: "Emirates NBD" },
  template: { id: "t-1", name: "ENBD Standard" },
  currencyCode: "AED",
  amount: "1,000.00",
  cheques: [{ payee: `Tenant ${index}` }],
  createdAt: `2026-01-${String(index).padStart(2, "0")}T09:00:00+00:00`,
  ...extra,
});

let jobs: Job[];
let calls: FetchCall[];
let failDelete = false;

// Pages and searches like the host: newest first, search over the job-level payee.
function answerJobs(call: FetchCall) {
  const page = Number(call.url.searchParams.get("page") ?? 1);
  const pageSize = Number(call.url.searchParams.get("pageSize") ?? 10);
  const search = (call.url.searchParams.get("search") ?? "").toLowerCase();
  const matching = jobs.filter((entry) => String(entry.payee).toLowerCase().includes(search));
  const totalPages = Math.max(Math.ceil(matching.length / pageSize), 1);
  return jsonResponse(200, {
    filters: { options: { banks: [{ id: "b-1", name: "Emirates NBD" }] } },
    jobs: matching.slice((page - 1) * pageSize, page * pageSize),
    pagination: {
      page,
      pageSize,
      total: matching.length,
      totalPages,
      hasPreviousPage: page > 1,
      hasNextPage: page < Math.ceil(matching.length / pageSize),
    },
  });
}

beforeEach(() => {
  signIn({ companyName: "Harbour Office" });
  failDelete = false;
  jobs = Array.from({ length: 21 }, (_, index) => job(21 - index));
  calls = installFakeFetch((call) => {
    if (call.url.pathname === "/api/app/cheque-jobs" && call.method === "GET") return answerJobs(call);
    if (call.url.pathname === "/api/app/cheque-jobs" && call.method === "DELETE") {
      if (failDelete) return jsonResponse(500, { error: "The private database lock was poisoned." });
      jobs = jobs.filter((entry) => entry.id !== (call.json as { jobId: string }).jobId);
      return jsonResponse(200, { success: true });
    }
    return jsonResponse(404, { error: "Not found." });
  });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  localStorage.clear();
});

function withClient(children: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

const cards = () => Array.from(document.querySelectorAll<HTMLElement>("[data-saved-job]")).map((card) => card.dataset.savedJob);
const lastListPage = () => calls.filter((call) => call.method === "GET").at(-1)!.url.searchParams.get("page");

// Each test renders a page and waits on its answers; a loaded machine needs more than 5 s.
describe("saved cheque jobs", () => {
  it("moves back a page after deleting the only job on the last page, and names the job in lower case", async () => {
    render(withClient(<SavedChequeJobsPage onOpenJob={() => {}} />));
    await screen.findByText("Showing 1-10 of 21");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await screen.findByText("Page 3 of 3");
    expect(cards()).toEqual(["job-1"]);
    await userEvent.click(screen.getByRole("button", { name: "Delete Tenant 1" }));
    const confirm = screen.getByRole("alertdialog");
    expect(within(confirm).getByText("This will permanently remove tenant 1 from saved cheque jobs.")).toBeInTheDocument();
    await userEvent.click(within(confirm).getByRole("button", { name: "Delete" }));
    await screen.findByText("Page 2 of 2");
    expect(lastListPage()).toBe("2");
    expect(cards()).toHaveLength(10);
    expect(screen.getByText("Showing 11-20 of 20")).toBeInTheDocument();
  });

  it("stays on page 1 when its last job goes, and then says there are none", async () => {
    jobs = [job(1, { payee: "", cheques: [] })];
    render(withClient(<SavedChequeJobsPage onOpenJob={() => {}} />));
    await userEvent.click(await screen.findByRole("button", { name: "Delete Untitled job" }));
    expect(screen.getByText("This will permanently remove untitled job from saved cheque jobs.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    await screen.findByText("No saved cheque jobs yet");
    expect(lastListPage()).toBe("1");
  });

  it("opens a job from its card or View, never from its delete button", async () => {
    const onOpenJob = vi.fn();
    render(withClient(<SavedChequeJobsPage onOpenJob={onOpenJob} />));
    await userEvent.click(await screen.findByRole("button", { name: "Delete Tenant 21" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onOpenJob).not.toHaveBeenCalled();
    const card = document.querySelector<HTMLElement>('[data-saved-job="job-21"]')!;
    await userEvent.click(within(card).getByRole("button", { name: "View" }));
    await userEvent.click(within(card).getByText("Tenant 21"));
    expect(onOpenJob.mock.calls.map(([opened]) => opened.id)).toEqual(["job-21", "job-21"]);
  });

  it("keeps the list when a delete fails", async () => {
    failDelete = true;
    render(withClient(<SavedChequeJobsPage onOpenJob={() => {}} />));
    await userEvent.click(await screen.findByRole("button", { name: "Delete Tenant 21" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(cards()).toHaveLength(10);
    expect(cards()[0]).toBe("job-21");
  });

  it("searches from page 1 and offers to clear filters that match nothing", async () => {
    render(withClient(<SavedChequeJobsPage onOpenJob={() => {}} />));
    await userEvent.click(await screen.findByRole("button", { name: "Next" }));
    await screen.findByText("Page 2 of 3");
    await userEvent.type(screen.getByRole("textbox", { name: "Search" }), "nobody");
    await screen.findByText("No cheque jobs match these filters");
    expect(lastListPage()).toBe("1");
    await userEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    await screen.findByText("Showing 1-10 of 21");
    expect(screen.getByRole("button", { name: "Reset" })).toBeDisabled();
  });

  it("shows a failed load in its own words", async () => {
    installFakeFetch(() => jsonResponse(403, { error: "This workstation has been removed." }));
    render(withClient(<SavedChequeJobsPage onOpenJob={() => {}} />));
    expect(await screen.findByRole("alert")).toHaveTextContent("This workstation has been removed.");
  });
});

const voucher = (extra: Record<string, unknown> = {}) => ({
  id: "v-1",
  templateId: "t-1",
  templateName: "ENBD Standard",
  bankLabel: "",
  voucherNo: "CN-7",
  customer: "Sara",
  unit: "U-12",
  contactNo: "  ",
  propertyRef: "",
  memo: "",
  currencyCode: "AED",
  decimalPlaces: 2,
  totalAmount: "2,500.00",
  chequeCount: 1,
  cheques: [{ number: 1, date: "05/03/2026", amount: "2,500.00", payee: "Sara", remarks: "" }],
  createdAt: "2026-03-05T08:00:00+00:00",
  ...extra,
});

describe("saved payment vouchers", () => {
  function showVouchers(list: unknown[]) {
    installFakeFetch((call) => (call.url.pathname === "/api/app/payment-vouchers" ? jsonResponse(200, { jobs: list }) : jsonResponse(404, {})));
    render(withClient(<PaymentVouchersPage registration={loadWorkspaceProfile()!} />));
  }

  it("lists each voucher with its details, and a voucher without bank label with its template name alone", async () => {
    showVouchers([voucher()]);
    const row = await screen.findByRole("button", { name: /CN-7 \/ Sara/ });
    expect(row).toHaveTextContent("05 Mar 2026");
    expect(row).toHaveTextContent("1 cheque");
    expect(row).toHaveTextContent("U-12");
    expect(row).toHaveTextContent("AED 2,500.00");
    expect(within(row).getByText("ENBD Standard").textContent).toBe("ENBD Standard");
  });

  it("shows the pages in a viewer, with the stored total as words or as itself when it does not read", async () => {
    showVouchers([voucher(), voucher({ id: "v-2", voucherNo: "", customer: "Omar", totalAmount: "n/a", chequeCount: 2 })]);
    await userEvent.click(await screen.findByRole("button", { name: /CN-7/ }));
    let dialog = screen.getByRole("dialog", { name: "CN-7" });
    expect(within(dialog).getByText("** Two Thousand Five Hundred Only **")).toBeInTheDocument();
    expect(within(dialog).getByText("05 Mar 2026")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    await userEvent.click(screen.getByRole("button", { name: /Omar/ }));
    dialog = screen.getByRole("dialog", { name: "Payment Voucher" });
    expect(within(dialog).getByText("** n/a **")).toBeInTheDocument();
  });

  it("prints through its own deck and clears it only when printing has ended", async () => {
    const print = vi.fn();
    vi.stubGlobal("print", print);
    showVouchers([voucher()]);
    await userEvent.click(await screen.findByRole("button", { name: /CN-7/ }));
    const deck = document.querySelector('[data-print-deck-root="saved-payment-voucher"]')!;
    expect(deck.parentElement).toBe(document.body);
    expect(deck).toHaveAttribute("data-print-active", "false");
    await userEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Print" }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(deck).toHaveAttribute("data-print-active", "true");
    // Well past the 300 ms of a fixed wait, the deck is still up.
    await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(deck).toHaveAttribute("data-print-active", "true");
    act(() => void window.dispatchEvent(new Event("afterprint")));
    await waitFor(() => expect(deck).toHaveAttribute("data-print-active", "false"));
  });

  it("says so when there are none, and shows a failed load's message", async () => {
    showVouchers([]);
    await screen.findByText("No saved payment vouchers yet");
    cleanup();
    installFakeFetch(() => jsonResponse(500, {}));
    render(withClient(<PaymentVouchersPage registration={loadWorkspaceProfile()!} />));
    expect(await screen.findByRole("alert")).toHaveTextContent("Admin API request failed.");
  });
});
