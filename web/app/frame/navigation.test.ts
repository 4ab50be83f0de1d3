import { describe, expect, it } from "vitest";
import { isGeneralAppType, navItemsFor, normalizeAppType, startViewFor } from "./navigation.ts";

describe("workspace kinds", () => {
  it.each([
    ["GENERAL", "GENERAL", true, "your-chequebooks"],
    ["REAL_ESTATE", "REAL_ESTATE", false, "create-cheque-job"],
    ["general", "REAL_ESTATE", false, "create-cheque-job"],
    ["", "REAL_ESTATE", false, "create-cheque-job"],
    [undefined, "REAL_ESTATE", false, "create-cheque-job"],
  ])("%j normalises to %s, general %s, starts at %s", (value, kind, general, start) => {
    expect(normalizeAppType(value)).toBe(kind);
    expect(isGeneralAppType(value)).toBe(general);
    expect(startViewFor(value)).toBe(start);
  });
});

describe("navItemsFor", () => {
  const entries = (kind: unknown) => navItemsFor(kind).map((item) => [item.label, item.view]);

  it("lists the GENERAL views in table order", () => {
    expect(entries("GENERAL")).toEqual([
      ["Print Cheques", "your-chequebooks"],
      ["Templates & Banks", "cheque-templates-banks"],
      ["Cheques Directory", "saved-general-cheques"],
      ["Cheques Reconciliation", "saved-general-cheques-reconciliation"],
      ["Payees Directory", "payees"],
    ]);
  });

  it("lists the REAL_ESTATE views in table order", () => {
    expect(entries("REAL_ESTATE")).toEqual([
      ["Print Cheques", "create-cheque-job"],
      ["Templates & Banks", "cheque-templates-banks"],
      ["Saved Cheque Jobs", "saved-cheque-jobs"],
      ["Saved Payment Vouchers", "payment-vouchers"],
      ["Payees Directory", "payees"],
    ]);
  });

  it("gives an unknown kind only the entries shared by both", () => {
    expect(entries("OTHER")).toEqual([
      ["Templates & Banks", "cheque-templates-banks"],
      ["Payees Directory", "payees"],
    ]);
  });
});
