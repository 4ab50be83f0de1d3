import { describe, expect, it } from "vitest";
import { parseAmount } from "./money.ts";
import { amountInWords, currencyByCode, integerToWords, unitName, wordsBelowThousand } from "./words.ts";

describe("integerToWords", () => {
  it.each([
    [0n, "Zero"],
    [7n, "Seven"],
    [13n, "Thirteen"],
    [19n, "Nineteen"],
    [20n, "Twenty"],
    [42n, "Forty Two"],
    [90n, "Ninety"],
    [300n, "Three Hundred"],
    [307n, "Three Hundred Seven"],
    [342n, "Three Hundred Forty Two"],
    [1001n, "One Thousand One"],
    [999999n, "Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine"],
    [1000000n, "One Million"],
    [1000001n, "One Million One"],
    [1234567n, "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven"],
    [2000300n, "Two Million Three Hundred"],
    [10n ** 12n + 5n, "One Trillion Five"],
    [3n * 10n ** 15n, "Three Quadrillion"],
    [10n ** 18n, "One Quintillion"],
    [10n ** 21n, "One Thousand Quintillion"],
    [10n ** 36n, "One Quintillion Quintillion"],
    [1234n * 10n ** 18n + 1n, "One Thousand Two Hundred Thirty Four Quintillion One"],
  ])("words %s as %j", (n, expected) => {
    expect(integerToWords(n)).toBe(expected);
  });

  it("agrees with wordsBelowThousand below a thousand", () => {
    for (const n of [0, 11, 99, 100, 101, 999]) {
      expect(integerToWords(BigInt(n))).toBe(wordsBelowThousand(n));
    }
  });
});

describe("unitName", () => {
  it.each([
    [0, "Cents"],
    [1, "Cent"],
    [2, "Cents"],
    [1n, "Cent"],
    [10n ** 30n, "Cents"],
  ])("names %s as %j", (count, expected) => {
    expect(unitName(count, "Cent", "Cents")).toBe(expected);
  });
});

describe("currencyByCode", () => {
  it.each([
    ["AED", "Dirham"],
    ["USD", "Dollar"],
    ["EUR", "Euro"],
    ["GBP", "Pound"],
    ["SAR", "Riyal"],
    ["usd", "Dirham"],
    ["", "Dirham"],
    ["JPY", "Dirham"],
  ])("%j gives the %s entry", (code, majorSingular) => {
    expect(currencyByCode(code).majorSingular).toBe(majorSingular);
  });
});

describe("amountInWords", () => {
  const words = (text: string, places: number, code: string) =>
    amountInWords(parseAmount(text, places)!, currencyByCode(code));

  it.each([
    ["AED", "One Dirham and One Fil Only", "Two Dirhams and Two Fils Only"],
    ["USD", "One Dollar and One Cent Only", "Two Dollars and Two Cents Only"],
    ["EUR", "One Euro and One Cent Only", "Two Euros and Two Cents Only"],
    ["GBP", "One Pound and One Penny Only", "Two Pounds and Two Pence Only"],
    ["SAR", "One Riyal and One Halala Only", "Two Riyals and Two Halalas Only"],
    ["XYZ", "One Dirham and One Fil Only", "Two Dirhams and Two Fils Only"],
  ])("names %s units in the singular and plural", (code, one, two) => {
    expect(words("1.01", 2, code)).toBe(one);
    expect(words("2.02", 2, code)).toBe(two);
  });

  it.each([
    ["1,234.50", 2, "USD", "One Thousand Two Hundred Thirty Four Dollars and Fifty Cents Only"],
    ["0.50", 2, "USD", "Zero Dollars and Fifty Cents Only"],
    ["1,500.00", 2, "USD", "One Thousand Five Hundred Only"],
    ["1.500", 3, "AED", "One Dirham and Five Hundred Fils Only"],
    ["2.001", 3, "AED", "Two Dirhams and One Fil Only"],
    ["0.0001", 4, "AED", "Zero Dirhams and One Fil Only"],
    ["5.75", 0, "USD", "Five Only"],
    ["0", 2, "GBP", "Zero Only"],
    ["1", 2, "EUR", "One Only"],
    ["100", 2, "SAR", "One Hundred Only"],
    ["1,000", 0, "AED", "One Thousand Only"],
    ["1,000,000,000,000,000,000,000.01", 2, "USD", "One Thousand Quintillion Dollars and One Cent Only"],
  ])("reads %j at %i decimals in %s", (text, places, code, expected) => {
    expect(words(text, places, code)).toBe(expected);
  });
});
