import { describe, expect, it } from "vitest";
import type { LineField } from "./field-lines.ts";
import type { TextMeasure } from "./line-fit.ts";
import { formatMinorUnits, sumAmounts } from "./money.ts";
import {
  chequeCountLimitMessage,
  chequeCountNotice,
  chequeCountOf,
  frequencyMonths,
  generateCheques,
  type ScheduleEntry,
} from "./schedules.ts";

const perChar: TextMeasure = (text, px) => text.length * px;
const wordsFields: LineField[] = [
  { key: "amount_words_line_1", visible: true, width: 0.5 },
  { key: "amount_words_line_2", visible: true, width: 0.6 },
  { key: "payee", visible: true, width: 0.5 },
];

const entry = (overrides: Partial<ScheduleEntry>): ScheduleEntry => ({
  template: { fields: wordsFields, imageWidth: 1000, fontSize: 0.75 },
  payee: "Acme Properties",
  crossing: "ac_payee",
  memo: "Rent",
  currencyCode: "USD",
  decimalPlaces: 2,
  amountInput: "1,000.00",
  mode: "repeat",
  frequency: "1m",
  chequeCount: 1,
  startDate: "15/01/2026",
  ...overrides,
});

const generate = (overrides: Partial<ScheduleEntry>) => generateCheques(entry(overrides), { measure: perChar });
const dates = (overrides: Partial<ScheduleEntry>) => generate(overrides).map((cheque) => cheque.date);

describe("generateCheques amounts", () => {
  it("splits 1,000.00 over three monthly cheques with the remainder last", () => {
    const cheques = generate({ mode: "split", chequeCount: 3 });
    expect(cheques.map(({ id, date, amount }) => [id, date, amount])).toEqual([
      ["split-0", "15/01/2026", "333.33"],
      ["split-1", "15/02/2026", "333.33"],
      ["split-2", "15/03/2026", "333.34"],
    ]);
  });

  it("fills every member of a cheque in order", () => {
    const [cheque] = generate({ mode: "split", chequeCount: 3, amountInput: "0.01" }).slice(2);
    expect(Object.entries(cheque)).toEqual([
      ["id", "split-2"],
      ["number", 3],
      ["date", "15/03/2026"],
      ["amount", "0.01"],
      ["amountWordsLine1", "Zero Dollars and One Cent Only"],
      ["amountWordsLine2", ""],
      ["payee", "Acme Properties"],
      ["crossing", "ac_payee"],
      ["memo", "Rent"],
    ]);
  });

  it("words each share of a split, zero shares included", () => {
    const cheques = generate({ mode: "split", chequeCount: 3, amountInput: "0.01" });
    expect(cheques.map((cheque) => [cheque.amount, cheque.amountWordsLine1])).toEqual([
      ["0.00", "Zero Only"],
      ["0.00", "Zero Only"],
      ["0.01", "Zero Dollars and One Cent Only"],
    ]);
  });

  it.each([
    ["split", "1,000,000.01", 7, 2],
    ["contract", "99,999.999", 12, 3],
    ["contract", "1.0000", 3, 4],
    ["split", "123,456,789,012,345,678,901,234,567", 999, 0],
  ])("%s of %s over %i cheques at %i decimals adds up exactly", (mode, total, count, places) => {
    const cheques = generate({ mode, amountInput: total, chequeCount: count, decimalPlaces: places });
    const amounts = cheques.map((cheque) => cheque.amount);
    expect(formatMinorUnits(sumAmounts(amounts, places), places)).toBe(total);
    expect(new Set(amounts.slice(0, -1)).size).toBe(1);
  });

  it("pays the whole amount on every repeat cheque", () => {
    const cheques = generate({ amountInput: "500", decimalPlaces: 0, frequency: "3m", chequeCount: 4 });
    expect(cheques.map(({ id, amount, date }) => [id, amount, date])).toEqual([
      ["repeat-0", "500", "15/01/2026"],
      ["repeat-1", "500", "15/04/2026"],
      ["repeat-2", "500", "15/07/2026"],
      ["repeat-3", "500", "15/10/2026"],
    ]);
    expect(new Set(cheques.map((cheque) => cheque.amountWordsLine1))).toEqual(new Set(["Five Hundred Only"]));
  });

  it("schedules an unknown mode as a repeat", () => {
    const cheques = generate({ mode: "weekly", chequeCount: 2 });
    expect(cheques.map(({ id, amount }) => [id, amount])).toEqual([
      ["repeat-0", "1,000.00"],
      ["repeat-1", "1,000.00"],
    ]);
  });

  it.each(["abc", "", "1.2.3"])("keeps the typed amount %j and leaves the words empty", (typed) => {
    const cheques = generate({ mode: "split", amountInput: typed, chequeCount: 3 });
    expect(cheques.map(({ id, amount, amountWordsLine1, amountWordsLine2 }) => [id, amount, amountWordsLine1, amountWordsLine2])).toEqual([
      ["split-0", typed, "", ""],
      ["split-1", typed, "", ""],
      ["split-2", typed, "", ""],
    ]);
  });

  it("splits long words over the template's two words lines", () => {
    const [cheque] = generate({ amountInput: "1,234.50", template: { fields: wordsFields, imageWidth: 100, fontSize: 0.75 } });
    expect([cheque.amountWordsLine1, cheque.amountWordsLine2]).toEqual([
      "One Thousand Two Hundred",
      "Thirty Four Dollars and Fifty Cents Only",
    ]);
  });

  it("fits words only to visible fields", () => {
    const fields = wordsFields.map((field) =>
      field.key === "amount_words_line_2" ? { ...field, visible: false } : field,
    );
    const [cheque] = generate({ amountInput: "1,234.50", template: { fields, imageWidth: 100, fontSize: 0.75 } });
    expect(cheque.amountWordsLine1).toBe("One Thousand Two Hundred Thirty Four Dollars and Fifty Cents Only");
    expect(cheque.amountWordsLine2).toBe("");
  });
});

describe("generateCheques dates", () => {
  it("clamps month ends from the start date without accumulating", () => {
    expect(dates({ startDate: "31/01/2026", chequeCount: 5 })).toEqual([
      "31/01/2026",
      "28/02/2026",
      "31/03/2026",
      "30/04/2026",
      "31/05/2026",
    ]);
  });

  it("returns to a leap day every fourth year", () => {
    const yearly = dates({ startDate: "29/02/2028", frequency: "12m", chequeCount: 5 });
    expect([yearly[1], yearly[4]]).toEqual(["28/02/2029", "29/02/2032"]);
  });

  it.each([
    ["12m", 5, ["01/01/2026", "01/03/2026", "01/06/2026", "01/08/2026", "01/11/2026"]],
    ["3m", 2, ["01/01/2026", "01/03/2026"]],
    ["3m", 6, ["01/01/2026", "01/02/2026", "01/02/2026", "01/03/2026", "01/03/2026", "01/04/2026"]],
  ])("spreads a %s contract over %i cheques", (frequency, count, expected) => {
    expect(dates({ mode: "contract", frequency, chequeCount: count, startDate: "01/01/2026" })).toEqual(expected);
  });

  it("starts today when the start date is not a date", () => {
    const today = new Date(2026, 6, 4, 15, 30);
    const cheques = generateCheques(entry({ startDate: "31/02/2026", chequeCount: 2 }), { today, measure: perChar });
    expect(cheques.map((cheque) => cheque.date)).toEqual(["04/07/2026", "04/08/2026"]);
  });
});

describe("schedule inputs", () => {
  it.each([
    ["6m", 6],
    ["12m", 12],
    [" 3m", 3],
    ["", 1],
    ["0m", 1],
    ["-3m", 1],
    ["m", 1],
  ])("reads the interval %j as %i month(s)", (text, months) => {
    expect(frequencyMonths(text)).toBe(months);
  });

  it.each([
    [0, 1],
    [-4, 1],
    [2.9, 2],
    [3.7, 3],
    [null, 1],
    [undefined, 1],
    ["abc", 1],
    ["12", 12],
    [1000, 1000],
    [1001, 1000],
    [Number.POSITIVE_INFINITY, 1000],
  ])("counts %s as %i cheques", (requested, count) => {
    expect(chequeCountOf(requested)).toBe(count);
    expect(generate({ chequeCount: requested })).toHaveLength(count);
  });

  it("tells the form when a count is held at the cap", () => {
    expect(chequeCountNotice(1000)).toBeNull();
    expect(chequeCountNotice("25")).toBeNull();
    expect(chequeCountNotice(1000.5)).toBeNull();
    expect(chequeCountNotice(1001)).toBe(chequeCountLimitMessage);
    expect(chequeCountNotice("99999999")).toBe(chequeCountLimitMessage);
  });

  it("keeps the ids when only the payee changes", () => {
    const before = generate({ mode: "contract", chequeCount: 4, frequency: "12m" });
    const after = generate({ mode: "contract", chequeCount: 4, frequency: "12m", payee: "New Payee" });
    expect(after.map((cheque) => cheque.id)).toEqual(before.map((cheque) => cheque.id));
    expect(after.every((cheque) => cheque.payee === "New Payee")).toBe(true);
  });
});
