import { describe, expect, it } from "vitest";
import { formatAmountInput } from "../app/cheque-maths/money.ts";
import { chequeCountLimitMessage } from "../app/cheque-maths/schedules.ts";
import {
  chooseDecimalPlaces,
  choosePaymentOption,
  countDigits,
  countFromDigits,
  countNotice,
  frequencyOptionsFor,
  hasVisibleField,
} from "./cheque-job-form-rules.ts";
import type { ChequeJobValues } from "./cheque-job-record.ts";

type Mode = ChequeJobValues["mode"];

describe("amount and decimals", () => {
  it("keeps digits and one point, regroups thousands and cuts the fraction; fewer decimals cut again", () => {
    const typed = formatAmountInput("ab1234,5.678x", 2);
    expect(typed).toBe("12,345.67");
    const job = (amount: string) => ({ decimalPlaces: 2, amount, chequeOverrides: {} });
    expect(chooseDecimalPlaces(job(typed), 0)).toEqual({ ...job("12,345"), decimalPlaces: 0 });
    expect(chooseDecimalPlaces(job(typed), 1)).toEqual({ ...job("12,345.6"), decimalPlaces: 1 });
    expect(chooseDecimalPlaces(job(""), 4)).toEqual({ ...job(""), decimalPlaces: 4 });
  });
});

describe("choosePaymentOption", () => {
  it.each<[string, Mode, string, string, Mode, string]>([
    ["repeat every 4 months to contract takes one year", "repeat", "4m", "contract", "contract", "12m"],
    ["repeat every 3 months to contract keeps the three-month period", "repeat", "3m", "contract", "contract", "3m"],
    ["repeat every 6 months to contract keeps the six-month period", "repeat", "6m", "contract", "contract", "6m"],
    ["a six-month contract to split keeps 6m", "contract", "6m", "split", "split", "6m"],
    ["a two-year contract to repeat takes one month", "contract", "24m", "repeat", "repeat", "1m"],
    ["a one-year contract to split keeps 12m", "contract", "12m", "split", "split", "12m"],
    ["split to repeat keeps the interval", "split", "5m", "repeat", "repeat", "5m"],
    ["the chosen option again (reported as empty) changes nothing", "split", "5m", "", "split", "5m"],
    ["an unknown option changes nothing", "split", "5m", "weekly", "split", "5m"],
  ])("%s", (_, mode, frequency, chosen, nextMode, nextFrequency) => {
    expect(choosePaymentOption({ mode, frequency }, chosen)).toEqual({ mode: nextMode, frequency: nextFrequency });
  });

  it("offers what each mode schedules", () => {
    expect(frequencyOptionsFor("contract").map((option) => option.value)).toContain("120m");
    expect(frequencyOptionsFor("split").map((option) => option.value)).toEqual(
      Array.from({ length: 12 }, (_, i) => `${i + 1}m`),
    );
  });
});

describe("cheque count", () => {
  it.each<[string, string, boolean, number | null]>([
    ["digits with leading zeros give their value", "007", false, 7],
    ["zero gives one", "0", false, 1],
    ["empty digits while typing keep the count", "", false, null],
    ["an emptied field gives one on leaving", "", true, 1],
    ["a count above the cap is held at 1,000", "250000", false, 1000],
  ])("%s", (_, digits, leaving, count) => {
    expect(countFromDigits(digits, leaving)).toBe(count);
  });

  it("drops every character that is not a digit", () => {
    expect(countDigits(" 1a2.5-")).toBe("125");
  });

  it("notices only a count above the cap", () => {
    expect(countNotice("1001")).toBe(chequeCountLimitMessage);
    expect(countNotice("1000")).toBeNull();
    expect(countNotice(null)).toBeNull();
  });
});

describe("hasVisibleField", () => {
  const fields = [
    { key: "crossing", visible: false },
    { key: "memo", visible: true },
  ];
  it.each([
    ["crossing", false],
    ["memo", true],
    ["date", false],
  ])("%s → %s", (key, shown) => {
    expect(hasVisibleField({ fields }, key)).toBe(shown);
  });
});
