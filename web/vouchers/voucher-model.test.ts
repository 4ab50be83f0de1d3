import { describe, expect, it } from "vitest";
import {
  chequeRemarks,
  companyInitials,
  formatVoucherDate,
  paginateVoucherCheques,
  wrappedLineCount,
  storedTotalWords,
  voucherAddressLines,
  voucherBeingLine,
  voucherCompanyName,
  voucherPaidTo,
  voucherTotal,
  type VoucherCheque,
} from "./voucher-model";

const range = (count: number) => Array.from({ length: count }, (_, index) => index + 1);

describe("paging the cheques", () => {
  it.each([
    [0, [0]],
    [1, [1]],
    [12, [12]],
    [13, [12, 1]],
    [32, [12, 20]],
    [33, [12, 20, 1]],
    [52, [12, 20, 20]],
  ])("%i cheques make pages of %j", (count, sizes) => {
    const pages = paginateVoucherCheques(range(count));
    expect(pages.map((page) => page.length)).toEqual(sizes);
    // Every cheque once, in order.
    expect(pages.flat()).toEqual(range(count));
  });
});

describe("paging cheques by their rows' height", () => {
  // Each cheque is its row's number of lines.
  it.each([
    ["two-line rows fill the usual pages", [...Array(12).fill(2), ...Array(20).fill(2)], [12, 20]],
    ["a tall row leaves room for fewer on the first page", [20, ...Array(11).fill(2)], [3, 9]],
    ["tall rows make shorter later pages", [...Array(12).fill(1), ...Array(10).fill(8)], [12, 5, 5]],
    ["a row taller than a page gets one of its own", [1, 60, 1], [1, 1, 1]],
  ])("%s", (_, lines, sizes) => {
    const cheques = lines.map((count, index) => ({ index, count }));
    const pages = paginateVoucherCheques(cheques, (cheque) => cheque.count);
    expect(pages.map((page) => page.length)).toEqual(sizes);
    expect(pages.flat()).toEqual(cheques);
  });

  it.each([
    ["", 1],
    ["short", 1],
    ["aaaa bbbb cccc", 2],
    ["aaaa bbbb cccc dddd", 2],
    ["aaaa bbbb cccc dddd e", 3],
    ["abcdefghijklmnopqrstu", 3],
  ])("%j wraps to %i line(s) ten characters wide", (text, lines) => {
    expect(wrappedLineCount(text, 10, (part) => part.length)).toBe(lines);
  });
});

describe("voucher dates", () => {
  it.each([
    ["05/03/2026", "05 Mar 2026"],
    ["30/09/2025", "30 Sep 2025"],
    ["29/02/2024", "29 Feb 2024"],
    ["31/12/0999", "31 Dec 0999"],
    ["29/02/2025", "29/02/2025"],
    ["2026-03-05", "2026-03-05"],
    ["", "-"],
  ])("%j is shown as %j", (text, shown) => {
    expect(formatVoucherDate(text)).toBe(shown);
  });
});

describe("totals", () => {
  it.each([
    // amounts, decimal places, currency, total, words
    [["1,000.50", "2,000.25", "3,000.25"], 2, "AED", "6,001.00", "Six Thousand One Only"],
    [["0.10", "0.20"], 2, "USD", "0.30", "Zero Dollars and Thirty Cents Only"],
    [["1,250.75", "oops", ""], 2, "GBP", "1,250.75", "One Thousand Two Hundred Fifty Pounds and Seventy Five Pence Only"],
    [["999,999,999,999,999,999.99", "0.01"], 2, "AED", "1,000,000,000,000,000,000.00", "One Quintillion Only"],
    [["1,500", "2,500"], 0, "SAR", "4,000", "Four Thousand Only"],
    [["1.2345", "1.0005"], 4, "EUR", "2.2350", "Two Euros and Two Thousand Three Hundred Fifty Cents Only"],
    [[], 2, "XYZ", "0.00", "Zero Only"],
  ])("%j at %i places in %s", (amounts, places, currency, total, words) => {
    expect(voucherTotal(amounts.map((amount) => ({ amount })), places, currency)).toEqual({ totalAmount: total, totalAmountWords: words });
  });

  it.each([
    ["12,500.00", 2, "AED", "Twelve Thousand Five Hundred Only"],
    ["12,500.5", 2, "USD", "Twelve Thousand Five Hundred Dollars and Fifty Cents Only"],
    ["1.2.3", 2, "AED", "1.2.3"],
    ["n/a", 2, "AED", "n/a"],
  ])("a saved total %j at %i places reads %j", (total, places, currency, words) => {
    expect(storedTotalWords(total, places, currency)).toBe(words);
  });
});

describe("header texts", () => {
  it.each([
    [{ companyName: "Harbour Office", accountName: "acc", companyAddress: "" }, "Harbour Office", "HA"],
    [{ companyName: "", accountName: "dune realty", companyAddress: "" }, "dune realty", "DU"],
    [{ companyName: "", accountName: "", companyAddress: "" }, "", ""],
  ])("company of %j", (profile, name, initials) => {
    expect(voucherCompanyName(profile)).toBe(name);
    expect(companyInitials(voucherCompanyName(profile))).toBe(initials);
  });

  it("splits the address at LF and CR LF, trims lines and drops empty ones", () => {
    expect(voucherAddressLines("  Office 4, Marina Tower \r\n\r\nDubai\n   \nUAE  ")).toEqual([
      "Office 4, Marina Tower",
      "Dubai",
      "UAE",
    ]);
    expect(voucherAddressLines("")).toEqual([]);
  });
});

const details = { voucherNo: "", customer: "", unit: "", contactNo: "", propertyRef: "", memo: "" };

describe("the voucher's lines", () => {
  it.each([
    [details, "-"],
    [
      { voucherNo: "C-9", customer: "x", unit: "U1", contactNo: "050", propertyRef: "P7", memo: "rent" },
      "Property Reference: P7; Contract No: C-9; Unit Reference: U1; Contact No: 050; Remarks: rent",
    ],
    [{ ...details, unit: "U1", memo: "rent" }, "Unit Reference: U1; Remarks: rent"],
  ])("being line of %j", (given, line) => {
    expect(voucherBeingLine(given)).toBe(line);
  });

  const cheque = (payee: string, memo: string): VoucherCheque => ({ id: "a", number: 1, date: "", amount: "", payee, memo });
  it.each([
    [[cheque("Ann", "")], "Tenant", "Ann"],
    [[cheque("", "")], "Tenant", "Tenant"],
    [[], "", "-"],
  ])("paid to of %j with customer %j", (cheques, customer, paidTo) => {
    expect(voucherPaidTo(cheques, customer)).toBe(paidTo);
  });

  it.each([
    ["own", "voucher", "own"],
    ["", "voucher", "voucher"],
    ["", "", "-"],
  ])("remarks of a cheque memo %j under voucher memo %j", (memo, voucherMemo, remarks) => {
    expect(chequeRemarks(cheque("", memo), voucherMemo)).toBe(remarks);
  });
});
