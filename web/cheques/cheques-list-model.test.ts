// What the cheques directory sends for its filters and how it words its rows and pages.
import { describe, expect, it } from "vitest";
import {
  amountText,
  chequeTitle,
  createdDayText,
  filtersActive,
  initialFilters,
  invoiceCountText,
  listRequest,
  pageAfterDelete,
  showingText,
} from "./cheques-list-model.ts";

describe("the list request", () => {
  it("sends nothing for the initial filters but the page", () => {
    const request = listRequest(initialFilters, 1, 10);
    expect(Object.entries(request).filter(([, value]) => value !== "")).toEqual([
      ["page", 1],
      ["pageSize", 10],
    ]);
    expect(filtersActive(initialFilters)).toBe(false);
  });

  it.each([
    { change: { search: "  \t " }, sent: {}, active: false },
    { change: { search: "  Dana " }, sent: { search: "Dana" }, active: true },
    { change: { voucherNo: " 42 " }, sent: { voucherNo: "42" }, active: true },
    { change: { payee: "Dana Stone" }, sent: { payee: "Dana Stone" }, active: true },
    { change: { status: "Honored" }, sent: { status: "Honored" }, active: true },
    { change: { chequebookId: "cb-1" }, sent: { chequebookId: "cb-1" }, active: true },
    { change: { issueDateFrom: "2026-05-01" }, sent: { issueDateFrom: "2026-05-01" }, active: true },
    { change: { chequeDateTo: "2026-05-31" }, sent: { chequeDateTo: "2026-05-31" }, active: true },
  ])("$change sends $sent", ({ change, sent, active }) => {
    const filters = { ...initialFilters, ...change };
    const request = listRequest(filters, 2, 20);
    const set = Object.fromEntries(Object.entries(request).filter(([key, value]) => value !== "" && key !== "page" && key !== "pageSize"));
    expect(set).toEqual(sent);
    expect([request.page, request.pageSize]).toEqual([2, 20]);
    expect(filtersActive(filters)).toBe(active);
  });
});

describe("pages", () => {
  it.each([
    { pagination: { page: 2, pageSize: 10, total: 23 }, shown: 10, text: "Showing 11-20 of 23" },
    { pagination: { page: 3, pageSize: 10, total: 23 }, shown: 3, text: "Showing 21-23 of 23" },
    { pagination: { page: 1, pageSize: 50, total: 0 }, shown: 0, text: null },
  ])("$pagination with $shown shown", ({ pagination, shown, text }) => {
    expect(showingText(pagination, shown)).toBe(text);
  });

  it.each([
    { page: 3, shown: 1, next: 2 },
    { page: 3, shown: 2, next: 3 },
    { page: 1, shown: 1, next: 1 },
  ])("deleting on page $page with $shown shown goes to page $next", ({ page, shown, next }) => {
    expect(pageAfterDelete(page, shown)).toBe(next);
  });
});

describe("row texts", () => {
  it.each([
    [{ payeeName: "  D. Stone ", payee: "Dana" }, "D. Stone"],
    [{ payeeName: " ", payee: " Dana " }, "Dana"],
    [{ payeeName: "", payee: "" }, "Untitled cheque"],
    [{}, "Untitled cheque"],
  ])("%o is titled %s", (cheque, title) => {
    expect(chequeTitle(cheque)).toBe(title);
  });

  it.each([
    [[{}], "1 invoice"],
    [[], "0 invoices"],
    [[{}, {}], "2 invoices"],
    [undefined, "0 invoices"],
  ])("%o details read %s", (details, text) => {
    expect(invoiceCountText(details)).toBe(text);
  });

  it("shows the creation day in this computer's zone and the amount with its currency", () => {
    expect(createdDayText("2026-05-07T09:00:00+00:00")).toMatch(/^0[67] May 2026$/);
    expect(createdDayText(new Date(2026, 0, 3, 12).toISOString())).toBe("03 Jan 2026");
    expect(createdDayText("not a date")).toBe("");
    expect(amountText({ template: { currency: "AED" } as never, amount: "1,250.00" })).toBe("AED 1,250.00");
  });
});
