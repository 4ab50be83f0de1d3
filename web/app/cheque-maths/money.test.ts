import { describe, expect, it } from "vitest";
import {
  formatAmountInput,
  formatMinorUnits,
  fromMinorUnits,
  parseAmount,
  sumAmounts,
  toMinorUnits,
} from "./money.ts";

describe("parseAmount", () => {
  it.each([
    ["", 2],
    ["   ", 2],
    ["abc", 2],
    ["1.2.3", 2],
    ["1..2", 2],
  ])("gives none for %j at %i decimals", (text, places) => {
    expect(parseAmount(text, places)).toBeNull();
  });

  it.each([
    [".", 2, 0n, 0],
    ["000", 2, 0n, 0],
    ["1,2,3", 2, 123n, 0],
    ["AED 1,250.5", 2, 1250n, 50],
    ["-40", 2, 40n, 0],
    ["1,234.5", 2, 1234n, 50],
    ["0.999", 2, 0n, 99],
    [".5", 2, 0n, 50],
    ["12.", 2, 12n, 0],
    ["007.10", 2, 7n, 10],
    ["5.75", 0, 5n, 0],
    ["9.99", 1, 9n, 9],
    ["1.5", 3, 1n, 500],
    ["0.0001", 4, 0n, 1],
    ["2.123456", 4, 2n, 1234],
  ])("reads %j at %i decimals as %s and %i", (text, places, major, minor) => {
    expect(parseAmount(text, places)).toEqual({ major, minor });
  });

  it("keeps a 25-digit integer part exact", () => {
    const amount = parseAmount("1,234,567,890,123,456,789,012,345.67", 2);
    expect(amount).toEqual({ major: 1234567890123456789012345n, minor: 67 });
  });
});

describe("formatAmountInput", () => {
  it.each([
    ["", 2, ""],
    ["abc", 2, ""],
    ["12.", 2, "12."],
    ["1234567.891", 2, "1,234,567.89"],
    ["1.2.3", 2, "1.23"],
    [".5", 2, "0.5"],
    [".", 2, "0."],
    ["12.5", 0, "12"],
    ["007", 2, "7"],
    ["000.50", 2, "0.50"],
    ["1,234", 2, "1,234"],
    ["12,34,5.6", 2, "12,345.6"],
    ["1.23456", 4, "1.2345"],
    ["1000", 3, "1,000"],
    ["-1,000.5 AED", 1, "1,000.5"],
  ])("filters %j at %i decimals to %j", (text, places, expected) => {
    expect(formatAmountInput(text, places)).toBe(expected);
  });
});

describe("minor units", () => {
  it.each([
    [123456n, 2, "1,234.56"],
    [5n, 3, "0.005"],
    [0n, 2, "0.00"],
    [-5n, 2, "-0.05"],
    [-123456n, 0, "-123,456"],
    [1234567n, 0, "1,234,567"],
    [123n, 0, "123"],
    [1n, 4, "0.0001"],
    [100000n, 1, "10,000.0"],
    [1000n, 3, "1.000"],
  ])("writes %s at %i decimals as %j", (units, places, expected) => {
    expect(formatMinorUnits(units, places)).toBe(expected);
  });

  it.each([
    ["1,234.56", 2],
    ["0.005", 3],
    ["12,000", 0],
    ["9,999,999.9999", 4],
    ["7.5", 1],
  ])("round-trips %j at %i decimals", (text, places) => {
    const parsed = parseAmount(text, places)!;
    const units = toMinorUnits(parsed, places);
    expect(formatMinorUnits(units, places)).toBe(text);
    expect(fromMinorUnits(units, places)).toEqual(parsed);
  });

  it("sums and formats 25-digit amounts without losing a unit", () => {
    const text = "1,234,567,890,123,456,789,012,345.67";
    expect(formatMinorUnits(sumAmounts([text, text], 2), 2)).toBe("2,469,135,780,246,913,578,024,691.34");
  });

  it("sums only the amounts that parse, cutting surplus fraction digits", () => {
    const total = sumAmounts(["1,000.10", "abc", "", "0.909"], 2);
    expect(total).toBe(100100n);
    expect(formatMinorUnits(total, 2)).toBe("1,001.00");
  });

  it("treats decimal places outside 0 to 4 without throwing", () => {
    expect(formatMinorUnits(5n, 2.5)).toBe("0.05");
    expect(parseAmount("1.234567", 9)).toEqual({ major: 1n, minor: 2345 });
    expect(formatAmountInput("1.5", Number.NaN)).toBe("1");
  });
});
