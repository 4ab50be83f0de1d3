import { describe, expect, it } from "vitest";
import {
  chequeJobSaveBody,
  newJobValues,
  openedJobValues,
  sameJobValues,
  type ChequeJobValues,
} from "./cheque-job-record.ts";
import { voucherTotalAmount } from "../vouchers/voucher-record.ts";
import type { ChequeTemplate } from "../app/common/records.ts";

const today = new Date(2026, 2, 9);
const template = { currency: "USD" };

const savedJob: ChequeJobValues = {
  payee: "Acme Properties",
  crossing: "A/C Payee",
  memo: "Rent",
  currencyCode: "AED",
  decimalPlaces: 3,
  amount: "1,200.500",
  mode: "split",
  frequency: "3m",
  chequeCount: 4,
  startDate: "31/01/2026",
  voucherNo: "V-7",
  customer: "Lena",
  unit: "12B",
  contactNo: "050 111",
  propertyRef: "Tower 3",
  printedChequeIds: ["split-1"],
  chequeOverrides: { "split-2": { payee: "Other", amount: "5.000", date: "01/05/2026", crossing: "no_crossing", memo: "" } },
  chequePrintableFieldVisibility: { "split-0": { memo: false } },
};

describe("new job values", () => {
  it("start as one monthly repeat cheque from today in the template's currency at two decimals", () => {
    expect(newJobValues({ currency: "GBP" }, today)).toEqual({
      payee: "",
      crossing: "no_crossing",
      memo: "",
      currencyCode: "GBP",
      decimalPlaces: 2,
      amount: "",
      mode: "repeat",
      frequency: "1m",
      chequeCount: 1,
      startDate: "09/03/2026",
      voucherNo: "",
      customer: "",
      unit: "",
      contactNo: "",
      propertyRef: "",
      printedChequeIds: [],
      chequeOverrides: {},
      chequePrintableFieldVisibility: {},
    });
  });

  it.each([
    ["a currency outside the list, kept as it is", { currency: "JPY" }, "JPY"],
    ["no currency", {}, "AED"],
    ["a currency that is not text", { currency: 7 }, "AED"],
  ])("take %s", (_, record, currency) => {
    expect(newJobValues(record as ChequeTemplate, today).currencyCode).toBe(currency);
  });
});

describe("opened job values", () => {
  it("keep every member of a whole saved job", () => {
    expect(openedJobValues({ ...savedJob, id: "j1", cheques: [] }, template, today)).toEqual(savedJob);
  });

  it("give each missing member its new-job default", () => {
    expect(openedJobValues({ id: "j1", payee: "Acme" }, template, today)).toEqual({
      ...newJobValues(template, today),
      payee: "Acme",
    });
  });

  it.each<[string, Record<string, unknown>, Partial<ChequeJobValues>]>([
    ["a contract whose period is an interval gets one year", { mode: "contract", frequency: "5m" }, { mode: "contract", frequency: "12m" }],
    ["a contract keeps a contract period", { mode: "contract", frequency: "24m" }, { mode: "contract", frequency: "24m" }],
    ["an unknown mode repeats", { mode: "weekly", frequency: "2m" }, { mode: "repeat", frequency: "2m" }],
    ["decimal places out of range take two", { decimalPlaces: 7 }, { decimalPlaces: 2 }],
    ["decimal places as text take two", { decimalPlaces: "3" }, { decimalPlaces: 2 }],
    ["a fractional count is cut", { chequeCount: 3.7 }, { chequeCount: 3 }],
    ["a count of 0 gives one cheque", { chequeCount: 0 }, { chequeCount: 1 }],
    ["a count over the cap is held at 1,000", { chequeCount: 5000 }, { chequeCount: 1000 }],
    ["a count as text takes one", { chequeCount: "4" }, { chequeCount: 1 }],
    ["a start date that is no date starts today", { startDate: "31/02/2026" }, { startDate: "09/03/2026" }],
    ["printed ids that are not text are dropped", { printedChequeIds: ["repeat-0", 3, "repeat-0", null] }, { printedChequeIds: ["repeat-0"] }],
    ["printed ids that are not a list count as none", { printedChequeIds: "repeat-0" }, { printedChequeIds: [] }],
    ["a null member takes its default", { payee: null, memo: null }, { payee: "", memo: "" }],
  ])("%s", (_, saved, expected) => {
    expect(openedJobValues({ id: "j1", ...saved }, template, today)).toMatchObject(expected);
  });

  it("complete partial cheque edits and drop entries that are not edits", () => {
    const values = openedJobValues(
      {
        chequeOverrides: { "repeat-0": { amount: "5.00" }, "repeat-1": "junk", "repeat-2": null },
        chequePrintableFieldVisibility: { "repeat-0": { payee: false, memo: "no" }, "repeat-1": [false] },
      },
      template,
      today,
    );
    expect(values.chequeOverrides).toEqual({
      "repeat-0": { payee: "", amount: "5.00", date: "09/03/2026", crossing: "no_crossing", memo: "" },
    });
    expect(values.chequePrintableFieldVisibility).toEqual({ "repeat-0": { payee: false } });
  });

  it.each([null, "text", [1, 2]])("read %j as a job of defaults", (saved) => {
    expect(openedJobValues(saved, template, today)).toEqual(newJobValues(template, today));
  });
});

describe("save body", () => {
  const bank = { id: "b1", name: "Bank" };
  const effective = { id: "t1", name: "Template" } as ChequeTemplate;
  const cheques = [
    { id: "split-0", number: 1, date: "31/01/2026", amount: "1.00", amountWordsLine1: "", amountWordsLine2: "", payee: "", crossing: "", memo: "" },
  ];

  it("sends every member in order, the replaced job's id first", () => {
    const body = chequeJobSaveBody({ jobId: "j1", bank, template: effective, values: savedJob, cheques });
    expect(Object.keys(body)).toEqual([
      "jobId", "bank", "template", "payee", "crossing", "memo", "currencyCode", "decimalPlaces", "amount", "mode",
      "frequency", "chequeCount", "startDate", "voucherNo", "customer", "unit", "contactNo", "propertyRef",
      "printedChequeIds", "chequeOverrides", "chequePrintableFieldVisibility", "cheques",
    ]);
    expect(body).toMatchObject({ ...savedJob, jobId: "j1", bank, template: effective, cheques });
  });

  it.each([undefined, null, ""])("leaves the job id out for a new job (%j)", (jobId) => {
    const body = chequeJobSaveBody({ jobId, bank, template: effective, values: savedJob, cheques });
    expect("jobId" in body).toBe(false);
    expect(Object.keys(body)[0]).toBe("bank");
  });
});

describe("sameJobValues", () => {
  it("ignores member order but sees any changed value", () => {
    const reordered = { ...savedJob, chequePrintableFieldVisibility: { "split-0": { memo: false } } };
    expect(sameJobValues(savedJob, JSON.parse(JSON.stringify(reordered)))).toBe(true);
    expect(sameJobValues(savedJob, { ...savedJob, printedChequeIds: [] })).toBe(false);
    expect(
      sameJobValues(savedJob, { ...savedJob, chequeOverrides: { "split-2": { ...savedJob.chequeOverrides["split-2"], memo: "x" } } }),
    ).toBe(false);
  });
});

describe("voucherTotalAmount", () => {
  it.each<[string, string[], number, string]>([
    ["adds minor units exactly", ["0.10", "0.20", "1,000,000,000,000.07"], 2, "1,000,000,000,000.37"],
    ["adds nothing for an amount that does not parse", ["12.50", "", "7.25"], 2, "19.75"],
    ["writes exactly D decimals", ["1", "2.5"], 3, "3.500"],
    ["writes whole units at 0 decimals", ["1,999", "1"], 0, "2,000"],
  ])("%s", (_, amounts, places, total) => {
    expect(voucherTotalAmount(amounts.map((amount) => ({ amount })), places)).toBe(total);
  });
});
