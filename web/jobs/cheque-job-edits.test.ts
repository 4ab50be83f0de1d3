import { describe, expect, it } from "vitest";
import type { TextMeasure } from "../app/cheque-maths/line-fit.ts";
import type { ScheduleTemplate } from "../app/cheque-maths/schedules.ts";
import {
  applyChequeImport,
  backsideInitialText,
  chequesWithOverrides,
  editCheque,
  isFieldChecked,
  isFieldCheckedForAll,
  setPrinted,
  toggleField,
  toggleFieldForAll,
  type ImportedCheques,
} from "./cheque-job-edits.ts";
import { chooseDecimalPlaces } from "./cheque-job-form-rules.ts";
import { newJobValues, openedJobValues, type ChequeJobValues } from "./cheque-job-record.ts";
import { voucherTotalAmount } from "../vouchers/voucher-record.ts";

const today = new Date(2026, 0, 20);
const measure: TextMeasure = (text, px) => text.length * px;
const template: ScheduleTemplate = {
  fields: [
    { key: "amount_words_line_1", visible: true, width: 0.9 },
    { key: "amount_words_line_2", visible: true, width: 0.9 },
  ],
  imageWidth: 4000,
  fontSize: 12,
};

const job = (changes: Partial<ChequeJobValues> = {}): ChequeJobValues => ({
  ...newJobValues({ currency: "USD" }, today),
  payee: "Acme",
  amount: "100.00",
  chequeCount: 4,
  startDate: "15/01/2026",
  ...changes,
});

const cheques = (values: ChequeJobValues) => chequesWithOverrides(template, values, { today, measure });
const chequeOf = (values: ChequeJobValues, id: string) => cheques(values).find((cheque) => cheque.id === id)!;

describe("per-cheque edits", () => {
  it("editing cheque 3's amount unmarks it, stores a whole edit and gives it its own words", () => {
    const start = job({ printedChequeIds: ["repeat-2", "repeat-0"] });
    const edited = editCheque(start, cheques(start), "repeat-2", "amount", "2,5.509", today);
    expect(edited.printedChequeIds).toEqual(["repeat-0"]);
    expect(edited.chequeOverrides["repeat-2"]).toEqual({
      payee: "Acme",
      amount: "25.50",
      date: "15/03/2026",
      crossing: "no_crossing",
      memo: "",
    });
    expect(chequeOf(edited, "repeat-2")).toMatchObject({
      amount: "25.50",
      amountWordsLine1: "Twenty Five Dollars and Fifty Cents Only",
    });
  });

  it("an emptied amount gives empty words, so figures and words agree", () => {
    const start = job();
    const edited = editCheque(start, cheques(start), "repeat-1", "amount", "", today);
    expect(chequeOf(edited, "repeat-1")).toMatchObject({ amount: "", amountWordsLine1: "", amountWordsLine2: "" });
  });

  it("a second edit keeps the first edit's other members", () => {
    const start = job();
    const once = editCheque(start, cheques(start), "repeat-0", "payee", "Lena", today);
    const twice = editCheque({ ...once, payee: "Changed" }, cheques(once), "repeat-0", "memo", "Key money", today);
    expect(twice.chequeOverrides["repeat-0"]).toMatchObject({ payee: "Lena", memo: "Key money", amount: "100.00" });
  });

  it("an id with neither an edit nor a cheque only loses its mark", () => {
    const start = job({ printedChequeIds: ["split-9"] });
    const edited = editCheque(start, cheques(start), "split-9", "payee", "X", today);
    expect(edited).toEqual({ ...start, printedChequeIds: [] });
  });

  it("a job change moves every cheque but the edited one", () => {
    const start = job();
    const edited = editCheque(start, cheques(start), "repeat-2", "amount", "7", today);
    const changed = cheques({ ...edited, amount: "300.00", payee: "Other" });
    expect(changed.map((cheque) => [cheque.amount, cheque.payee])).toEqual([
      ["300.00", "Other"],
      ["300.00", "Other"],
      ["7", "Acme"],
      ["300.00", "Other"],
    ]);
  });

  it("a lower count hides an edited cheque and a higher one brings its edit back", () => {
    const start = job();
    const edited = editCheque(start, cheques(start), "repeat-3", "payee", "Last", today);
    expect(cheques({ ...edited, chequeCount: 2 }).map((cheque) => cheque.id)).toEqual(["repeat-0", "repeat-1"]);
    expect(chequeOf({ ...edited, chequeCount: 5 }, "repeat-3").payee).toBe("Last");
  });

  it("another mode gives other ids, so the old mode's edits no longer apply", () => {
    const start = job();
    const edited = editCheque(start, cheques(start), "repeat-0", "payee", "Edited", today);
    expect(cheques({ ...edited, mode: "split" }).map((cheque) => cheque.payee)).toEqual(["Acme", "Acme", "Acme", "Acme"]);
  });
});

describe("printed marks", () => {
  it("mark once and unmark", () => {
    const marked = setPrinted(setPrinted(job(), "repeat-1", true), "repeat-1", true);
    expect(marked.printedChequeIds).toEqual(["repeat-1"]);
    expect(setPrinted(marked, "repeat-1", false).printedChequeIds).toEqual([]);
  });
});

describe("field visibility", () => {
  const payeeKeys = ["payee", "payee_line_2"];
  const all = cheques(job());

  it("hiding the payee of one cheque turns off both payee lines for it alone", () => {
    const hidden = toggleField(job(), "repeat-1", payeeKeys);
    expect(hidden.chequePrintableFieldVisibility).toEqual({ "repeat-1": { payee: false, payee_line_2: false } });
    expect(isFieldChecked(hidden.chequePrintableFieldVisibility, "repeat-1", payeeKeys)).toBe(false);
    expect(isFieldChecked(hidden.chequePrintableFieldVisibility, "repeat-0", payeeKeys)).toBe(true);
  });

  it("a cheque with one of the keys off shows both when toggled", () => {
    const partly = job({ chequePrintableFieldVisibility: { "repeat-0": { payee_line_2: false, date: false } } });
    expect(toggleField(partly, "repeat-0", payeeKeys).chequePrintableFieldVisibility).toEqual({
      "repeat-0": { payee: true, payee_line_2: true, date: false },
    });
  });

  it("the header shows the keys on every cheque when any cheque hides them, else hides them on all", () => {
    const oneHidden = toggleField(job(), "repeat-2", payeeKeys);
    expect(isFieldCheckedForAll(oneHidden.chequePrintableFieldVisibility, all, payeeKeys)).toBe(false);
    const shown = toggleFieldForAll(oneHidden, all, payeeKeys);
    expect(isFieldCheckedForAll(shown.chequePrintableFieldVisibility, all, payeeKeys)).toBe(true);
    const hidden = toggleFieldForAll(shown, all, payeeKeys);
    expect(all.every((cheque) => !isFieldChecked(hidden.chequePrintableFieldVisibility, cheque.id, payeeKeys))).toBe(true);
  });
});

describe("backsideInitialText", () => {
  it.each([
    [
      { propertyRef: " Tower 3 ", voucherNo: "C-9", unit: "12B", contactNo: "050" },
      "Property Reference: Tower 3; Contract No: C-9; Unit Reference: 12B; Contact No: 050",
    ],
    [{ propertyRef: "", voucherNo: "  ", unit: "12B", contactNo: "" }, "Unit Reference: 12B"],
    [{ propertyRef: "", voucherNo: "", unit: "", contactNo: "" }, ""],
  ])("%j", (details, text) => {
    expect(backsideInitialText(details)).toBe(text);
  });
});

describe("applyChequeImport", () => {
  const imported: ImportedCheques = {
    voucherNo: "V1",
    customer: "Lena",
    unit: "4",
    contactNo: "050",
    propertyRef: "P",
    memo: "",
    currencyCode: null,
    decimalPlaces: 3,
    cheques: [
      { date: "01/02/2026", amount: "10.000", payee: "Acme", crossing: "A/C Payee", memo: "first" },
      { date: "01/04/2026", amount: "20.500", payee: "Beta", crossing: "no_crossing", memo: "" },
    ],
  };

  it("makes a monthly repeat whose every cheque prints its own row", () => {
    const start = job({ mode: "contract", frequency: "24m", printedChequeIds: ["repeat-0"], currencyCode: "EUR" });
    const values = applyChequeImport(start, imported, today);
    expect(values).toMatchObject({
      mode: "repeat",
      frequency: "1m",
      chequeCount: 2,
      startDate: "01/02/2026",
      payee: "Acme",
      amount: "10.000",
      crossing: "A/C Payee",
      memo: "first",
      currencyCode: "EUR",
      decimalPlaces: 3,
      voucherNo: "V1",
      printedChequeIds: [],
      chequePrintableFieldVisibility: {},
    });
    expect(cheques(values).map(({ date, amount, payee, amountWordsLine1 }) => [date, amount, payee, amountWordsLine1])).toEqual([
      ["01/02/2026", "10.000", "Acme", "Ten Only"],
      ["01/04/2026", "20.500", "Beta", "Twenty Euros and Five Hundred Cents Only"],
    ]);
  });

  it.each<[string, string[], Partial<ChequeJobValues>, string[]]>([
    ["bimonthly rows, raised by two", ["01/01/2027", "01/03/2027", "01/05/2027"], { chequeCount: 5 }, ["01/06/2027", "01/07/2027"]],
    ["rows in one month, dated later by the schedule", ["01/02/2026", "15/02/2026"], { chequeCount: 4 }, ["01/04/2026", "01/05/2026"]],
    ["a quarterly interval continues quarterly", ["31/01/2026", "31/10/2026"], { chequeCount: 4, frequency: "3m" }, ["31/01/2027", "30/04/2027"]],
    ["monthly rows keep the schedule's own dates", ["31/01/2026", "28/02/2026"], { chequeCount: 4 }, ["31/03/2026", "30/04/2026"]],
    ["a late start keeps the schedule's own dates", ["01/02/2026", "02/02/2026"], { chequeCount: 3, startDate: "01/06/2026" }, ["01/08/2026"]],
  ])("cheques added after imported ones (%s) never go back or repeat a date", (_, dates, raised, added) => {
    const rows = dates.map((date) => ({ date, amount: "5", payee: "Acme", crossing: "no_crossing", memo: "" }));
    const values = { ...applyChequeImport(job(), { ...imported, cheques: rows }, today), ...raised };
    expect(cheques(values).map((cheque) => cheque.date)).toEqual([...dates, ...added]);
  });

  it("takes the import's memo and currency when given, and keeps the decimals when not", () => {
    const values = applyChequeImport(job(), { ...imported, memo: "Deal", currencyCode: "GBP", decimalPlaces: null }, today);
    expect(values).toMatchObject({ memo: "Deal", currencyCode: "GBP", decimalPlaces: 2 });
  });
});

describe("every amount at the job's decimals", () => {
  const importOf = (...amounts: string[]): ImportedCheques => ({
    voucherNo: "",
    customer: "",
    unit: "",
    contactNo: "",
    propertyRef: "",
    memo: "",
    currencyCode: null,
    decimalPlaces: null,
    cheques: amounts.map((amount, index) => ({ date: `0${index + 1}/02/2026`, amount, payee: "Acme", crossing: "no_crossing", memo: "" })),
  });
  const editedTo = (amount: string) => {
    const start = job({ chequeCount: 3 });
    return editCheque(start, cheques(start), "repeat-1", "amount", amount, today);
  };
  const opened = (saved: Partial<ChequeJobValues>) => openedJobValues({ id: "j1", ...job(), ...saved }, { currency: "USD" }, today);
  // The words a cheque of this amount gets when nothing about it was edited.
  const wordsOf = (values: ChequeJobValues, amount: string) =>
    cheques({ ...values, amount, mode: "repeat", chequeCount: 1, chequeOverrides: {} })[0].amountWordsLine1;

  it.each<[string, ChequeJobValues, string[], string]>([
    ["an edited cheque, then Decimal 0", chooseDecimalPlaces(editedTo("12.75"), 0), ["100", "12", "100"], "212"],
    ["an edited cheque, then Decimal 1", chooseDecimalPlaces(editedTo("12.75"), 1), ["100.0", "12.7", "100.0"], "212.7"],
    ["an edited cheque, then Decimal 4, keeps its digits", chooseDecimalPlaces(editedTo("12.75"), 4), ["100.0000", "12.75", "100.0000"], "212.7500"],
    ["an import, then Decimal 0", chooseDecimalPlaces(applyChequeImport(job(), importOf("1,250.50", "1,250.50"), today), 0), ["1,250", "1,250"], "2,500"],
    ["an opened job whose edits carry more digits", opened({ decimalPlaces: 0, amount: "100.50", chequeOverrides: { "repeat-1": { payee: "B", amount: "12.75", date: "01/03/2026", crossing: "no_crossing", memo: "" } } }), ["100", "12", "100", "100"], "312"],
    ["an opened job at more decimals than it stores", opened({ decimalPlaces: 3, amount: "9.5", chequeCount: 2 }), ["9.500", "9.500"], "19.000"],
  ])("%s: figures, words and the voucher total agree", (_, values, amounts, total) => {
    const shown = cheques(values);
    expect(shown.map((cheque) => cheque.amount)).toEqual(amounts);
    for (const cheque of shown) expect(cheque.amountWordsLine1, cheque.id).toBe(wordsOf(values, cheque.amount));
    expect(voucherTotalAmount(shown, values.decimalPlaces)).toBe(total);
  });

  it("Decimal 0 after an edit gives the edited cheque whole-unit words", () => {
    expect(chequeOf(chooseDecimalPlaces(editedTo("12.75"), 0), "repeat-1")).toMatchObject({ amount: "12", amountWordsLine1: "Twelve Only" });
  });
});
