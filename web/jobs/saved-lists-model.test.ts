import { describe, expect, it } from "vitest";
import {
  allBanks,
  cardFacts,
  chequeCountLabel,
  localDateLabel,
  savedJobsQuery,
  savedJobSubtitle,
  savedJobTitle,
  savedVoucherCheques,
  savedVoucherTitle,
  shownRange,
  voucherChequeCount,
} from "./saved-lists-model";

describe("saved job titles", () => {
  it.each([
    ["the job's payee, trimmed", { payee: "  Ann  ", cheques: [{ payee: "Bob" }] }, "Ann"],
    ["the first cheque payee that is not blank", { payee: " ", cheques: [{ payee: "  " }, { payee: "Bob" }] }, "Bob"],
    ["the voucher number", { payee: "", cheques: [], voucherNo: "C-9", customer: "Sara" }, "C-9"],
    ["the customer", { voucherNo: "  ", customer: "Sara" }, "Sara"],
    ["nothing at all", { cheques: "broken" }, "Untitled job"],
    ["non-text members", { payee: 42, cheques: [{ payee: null }, 7], voucherNo: {} }, "Untitled job"],
  ])("%s", (_, job, title) => {
    expect(savedJobTitle(job)).toBe(title);
  });

  it.each([
    [{ voucherNo: " C-9 ", customer: " Sara " }, "C-9 / Sara"],
    [{ voucherNo: "", customer: "Sara" }, "Sara"],
    [{ voucherNo: "  " }, ""],
  ])("subtitle of %j", (job, subtitle) => {
    expect(savedJobSubtitle(job)).toBe(subtitle);
  });

  it.each([
    [{ voucherNo: "C-9", customer: "Sara" }, "C-9 / Sara"],
    [{ voucherNo: "", customer: " Sara" }, "Sara"],
    [{ voucherNo: "  ", customer: "" }, "Untitled voucher"],
    [{}, "Untitled voucher"],
  ])("voucher title of %j", (voucher, title) => {
    expect(savedVoucherTitle(voucher)).toBe(title);
  });
});

describe("card lines", () => {
  it.each([
    [0, "0 cheques"],
    [1, "1 cheque"],
    [2, "2 cheques"],
  ])("%i is %j", (count, label) => {
    expect(chequeCountLabel(count)).toBe(label);
  });

  it.each([
    [{ chequeCount: 3, cheques: [] }, 3],
    [{ chequeCount: "3", cheques: [{}, {}] }, 2],
    [{ chequeCount: 1.5 }, 0],
  ])("voucher count of %j", (voucher, count) => {
    expect(voucherChequeCount(voucher)).toBe(count);
  });

  it("keeps unit, contact and property reference only when not blank", () => {
    expect(cardFacts({ unit: "U-1", contactNo: "  ", propertyRef: "P-2" }, 1)).toEqual(["1 cheque", "U-1", "P-2"]);
  });

  it.each([
    ["2026-03-07T10:00:00.5+00:00", "07 Mar 2026"],
    ["2025-09-30T12:00:00+00:00", "30 Sep 2025"],
    ["not a date", ""],
    [null, ""],
  ])("creation date %j", (timestamp, label) => {
    expect(localDateLabel(timestamp)).toBe(label);
  });

  it.each([
    [1, 10, 10, 1, 10],
    [2, 20, 5, 21, 25],
    [3, 10, 1, 21, 21],
  ])("page %i of size %i showing %i counts %i-%i", (page, size, shown, first, last) => {
    expect(shownRange(page, size, shown)).toEqual({ first, last });
  });
});

describe("the list query", () => {
  it("leaves out every empty filter and the all-banks choice", () => {
    expect(savedJobsQuery({ search: "  ", bankId: allBanks, createdDateFrom: "", createdDateTo: "" }, 1, 10)).toEqual({
      page: 1,
      pageSize: 10,
    });
  });

  it("sends the trimmed search, the bank and both dates", () => {
    expect(
      savedJobsQuery({ search: " sara ", bankId: "b-1", createdDateFrom: "2026-01-01", createdDateTo: "2026-01-31" }, 2, 20),
    ).toEqual({ page: 2, pageSize: 20, search: "sara", bankId: "b-1", createdDateFrom: "2026-01-01", createdDateTo: "2026-01-31" });
  });
});

describe("a saved voucher's rows", () => {
  it("become voucher cheques keyed by the voucher id and number, with remarks as memo", () => {
    expect(
      savedVoucherCheques({
        id: "v-1",
        cheques: [
          { number: 1, date: "01/01/2026", amount: "10.00", payee: "Ann", remarks: "rent" },
          { date: 5, amount: null },
        ],
      }),
    ).toEqual([
      { id: "v-1-1", number: 1, date: "01/01/2026", amount: "10.00", payee: "Ann", memo: "rent" },
      { id: "v-1-2", number: 2, date: "", amount: "", payee: "", memo: "" },
    ]);
    expect(savedVoucherCheques({ id: "v-2", cheques: "broken" })).toEqual([]);
  });
});
