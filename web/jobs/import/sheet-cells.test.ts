import { SSF } from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { parseCrossingCell, parseDecimalPlacesCell } from "./cheque-import.ts";
import {
  calendarDate,
  cellText,
  creditCellText,
  normalizeHeader,
  numberCellText,
  parseAmountCell,
  parseDateCell,
  serialDateDay,
  type SheetCell,
} from "./sheet-cells.ts";
import { describeInTimeZones } from "./testing/time-zones.ts";

const day = (year: number, month: number, dayOfMonth: number) => ({ year, month, day: dayOfMonth });

describeInTimeZones("cell conversions", () => {
  it.each<[SheetCell | undefined, string | null]>([
    ["05/06/2026", "05/06/2026"],
    [" 5-6-2026 ", "05/06/2026"],
    ["2026/6/5", "05/06/2026"],
    ["2026-06/05", "05/06/2026"],
    ["29/02/2028", "29/02/2028"],
    ["31/04/2026", null],
    ["2026-02-30", null],
    ["1/13/2026", null],
    ["29/02/2027", null],
    ["05/06/0099", null],
    ["05/06/26", null],
    ["June 5, 2026", null],
    ["2026-06-05T00:00", null],
    ["   ", null],
    ["", null],
    [undefined, null],
    [46178, "05/06/2026"],
    [46178.999, "05/06/2026"],
    [61, "01/03/1900"],
    [60, null],
    [0, null],
    [-1, null],
    [3_000_000, null],
    [day(2026, 6, 5), "05/06/2026"],
    [day(2026, 2, 30), null],
    [true, null],
  ])("date %j reads as %j", (cell, expected) => {
    expect(parseDateCell(cell)).toBe(expected);
  });

  it.each<[SheetCell | undefined, number, string | null]>([
    ["1250.00", 2, "1,250.00"],
    ["AED 1,250.5", 2, "1,250.5"],
    [1250, 2, "1,250"],
    [1250.5, 2, "1,250.5"],
    [0.1 + 0.2, 4, "0.3"],
    [57.3 * 3, 2, "171.9"],
    [4.35 * 100, 2, "435"],
    [8.2 - 0.2, 2, "8"],
    [1.15 * 3, 2, "3.45"],
    [1e15 + 0.01, 2, "1,000,000,000,000,000"],
    [1234567890123.45, 2, "1,234,567,890,123.45"],
    [2.675, 2, "2.67"],
    [0.125, 2, "0.12"],
    ["0012.345", 2, "12.34"],
    ["12.345", 1, "12.3"],
    ["12.9", 0, "12"],
    ["1234567890123456789.99", 2, "1,234,567,890,123,456,789.99"],
    ["-50", 2, null],
    [-50, 2, null],
    ["50-", 2, null],
    ["\u221250", 2, null],
    ["1e3", 2, null],
    ["1.5E+3", 2, null],
    [1e21, 2, null],
    [1e-7, 2, null],
    ["n/a", 2, null],
    ["", 2, null],
    [undefined, 2, null],
    [true, 2, null],
    [day(2026, 6, 5), 2, null],
    ["1.2.3", 2, null],
    ["(1,250.00)", 2, null],
    ["1,250.00 CR", 2, null],
    ["1,250.00cr", 2, null],
    ["AED (1,250.00)", 2, null],
    ["1250 (rent)", 2, null],
  ])("amount %j at %i decimals reads as %j", (cell, places, expected) => {
    expect(parseAmountCell(cell, places)).toBe(expected);
  });

  // What a spreadsheet shows of a number: 15 significant digits, no exponent, no trailing zeros.
  it.each<[number, string]>([
    [57.3 * 3, "171.9"],
    [4.35 * 100, "435"],
    [0.1 + 0.2, "0.3"],
    [1e15 + 0.01, "1000000000000000"],
    [123456789012345.6, "123456789012346"],
    [1250, "1250"],
    [1250.5, "1250.5"],
    [0.000001, "0.000001"],
    [1e-7, "0.0000001"],
    [1e20, "100000000000000000000"],
    [-500, "-500"],
    [-0, "0"],
  ])("number %d reads as %j", (value, expected) => {
    expect(numberCellText(value)).toBe(expected);
  });

  it.each<[SheetCell | undefined, string | null]>([
    ["(1,250.00)", "(1,250.00)"],
    [" 1,250.00 CR ", "1,250.00 CR"],
    ["1,250.00CR", "1,250.00CR"],
    ["1,250.00 Cr.", "1,250.00 Cr."],
    ["-500.00", "-500.00"],
    ["500.00-", "500.00-"],
    ["\u2212500", "\u2212500"],
    ["AED -500", "AED -500"],
    ["(AED 1,250.00)", "(AED 1,250.00)"],
    [-500.5, "-500.5"],
    [8.2 - 10.2, "-2"],
    ["1,250.00", null],
    [1250, null],
    ["2026-05-01", null],
    ["n/a", null],
    ["(rent)", null],
    [true, null],
    [undefined, null],
  ])("credit %j shows as %j", (cell, expected) => {
    expect(creditCellText(cell)).toBe(expected);
  });

  it.each<[SheetCell | undefined, string]>([
    ["  John Doe ", "John Doe"],
    [971500000000, "971500000000"],
    [12.5, "12.5"],
    [false, "FALSE"],
    [day(2026, 6, 5), "05/06/2026"],
    [undefined, ""],
  ])("text of %j is %j", (cell, expected) => {
    expect(cellText(cell)).toBe(expected);
  });
});

describe("headers, crossings and decimal places", () => {
  it.each([
    [" Cheque_Date ", "chequedate"],
    ["ISSUED-TO", "issuedto"],
    ["A/C Payee", "acpayee"],
    ["Décimal Places 2", "dcimalplaces2"],
  ])("header %j normalises to %j", (text, expected) => {
    expect(normalizeHeader(text)).toBe(expected);
  });

  it.each<[SheetCell | undefined, string | null]>([
    ["", "no_crossing"],
    [undefined, "no_crossing"],
    ["None", "no_crossing"],
    ["No Crossing", "no_crossing"],
    ["no-crossing", "no_crossing"],
    ["A/C Payee", "A/C Payee"],
    ["a/c  PAYEE", "A/C Payee"],
    ["AC-Payee.", "A/C Payee"],
    ["Non-Negotiable", "Non Negotiable"],
    ["NON NEGOTIABLE", "Non Negotiable"],
    ["Crossed", null],
    ["Payee", null],
    [true, null],
  ])("crossing %j is %j", (cell, expected) => {
    expect(parseCrossingCell(cell)).toBe(expected);
  });

  it.each<[SheetCell | undefined, number | null]>([
    ["3", 3],
    [3, 3],
    [" 0 ", 0],
    ["2.0", 2],
    ["4", 4],
    ["5", null],
    ["2.5", null],
    ["-1", null],
    ["0x2", null],
    ["two", null],
    ["", null],
    [undefined, null],
  ])("decimal places %j is %j", (cell, expected) => {
    expect(parseDecimalPlacesCell(cell)).toBe(expected);
  });
});

describe("serial dates", () => {
  it("agree with SheetJS's own date codes in both date systems", () => {
    const serials = [1, 2, 31, 59, 61, 366, 1462, 36526, 43890, 46178, 2_958_464];
    for (const date1904 of [false, true]) {
      for (const serial of serials) {
        const peer = SSF.parse_date_code(serial + 0.75, { date1904 });
        expect(serialDateDay(serial + 0.75, date1904), `${serial} ${date1904}`).toEqual(day(peer.y, peer.m, peer.d));
      }
    }
  });

  it("calendarDate refuses days that do not exist", () => {
    expect([calendarDate(2026, 2, 29), calendarDate(2024, 2, 29), calendarDate(2026, 0, 1), calendarDate(99, 1, 1)]).toEqual([
      null,
      "29/02/2024",
      null,
      null,
    ]);
  });
});
