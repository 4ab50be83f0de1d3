import { describe, expect, it } from "vitest";
import type { StoredChequebook } from "./chequebook-model.ts";
import { canSubmit, chequeNumbersText, chequebookFields, chequeRange, leavesOf, leavesText, type ChequebookDraft } from "./chequebook-model.ts";

describe("chequeRange", () => {
  it.each([
    ["", "", true, null],
    ["  ", "", true, null],
    ["1001", "1050", true, 50],
    ["7", "7", true, 1],
    ["1001", "", false, null],
    ["", "1050", false, null],
    ["0", "10", false, null],
    ["-3", "10", false, null],
    ["50", "10", false, null],
    ["1.5", "10", false, null],
    ["1", "9.5", false, null],
  ])("start %j and end %j: valid %s, leaves %s", (start, end, valid, leaves) => {
    expect(chequeRange(start, end)).toEqual({ valid, leafCount: leaves });
  });
});

const draft = (changes: Partial<ChequebookDraft> = {}): ChequebookDraft => ({
  bankId: "bank-1",
  templateId: "tpl-1",
  accountNumber: " 0012-345 ",
  startText: "",
  endText: "",
  storedLeafCount: null,
  ...changes,
});

describe("the chequebook the form sends", () => {
  it("leaves the numbers and the leaf count out when no range is set", () => {
    expect(chequebookFields(draft())).toEqual({ bankId: "bank-1", templateId: "tpl-1", accountNumber: "0012-345" });
  });

  it("sends both numbers and the worked-out leaf count for a range", () => {
    expect(chequebookFields(draft({ startText: "1001", endText: "1050", storedLeafCount: 25 }))).toEqual({
      bankId: "bank-1",
      templateId: "tpl-1",
      accountNumber: "0012-345",
      startingChequeNumber: 1001,
      endingChequeNumber: 1050,
      chequeLeafCount: 50,
    });
  });

  it("keeps an edited chequebook's leaf count once its numbers are cleared", () => {
    const cleared = draft({ storedLeafCount: 25 });
    expect(leavesOf(cleared)).toBe(25);
    expect(chequebookFields(cleared)).toEqual({ bankId: "bank-1", templateId: "tpl-1", accountNumber: "0012-345", chequeLeafCount: 25 });
  });

  it.each([
    ["a complete form", {}, true],
    ["no bank", { bankId: null }, false],
    ["a blank account number", { accountNumber: "   " }, false],
    ["no template", { templateId: "" }, false],
    ["only a starting number", { startText: "5" }, false],
    ["an ending number below the start", { startText: "5", endText: "4" }, false],
  ])("can be submitted with %s: %s", (_case, changes, expected) => {
    expect(canSubmit(draft(changes))).toBe(expected);
  });
});

describe("card texts", () => {
  it.each([
    [{ startingChequeNumber: 1001, endingChequeNumber: 1050, chequeLeafCount: 50 }, "1001-1050", "50"],
    [{ chequeLeafCount: 25 }, "Not set", "25"],
    [{ startingChequeNumber: 3, endingChequeNumber: null }, "Not set", "Not set"],
    [{}, "Not set", "Not set"],
  ] as [Partial<StoredChequebook>, string, string][])("%j reads %s under Cheques and %s under Leaves", (record, cheques, leaves) => {
    expect(chequeNumbersText(record)).toBe(cheques);
    expect(leavesText(record)).toBe(leaves);
  });
});
