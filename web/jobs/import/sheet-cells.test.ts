import { SSF } from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { parseCrossingCell, parseDecimalPlacesCell } from "./cheque-import.ts";
import {
  calendarDate,
  cellText,
  normalizeHeader,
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
    [0.1 + 0.2, 4, "0.3000"],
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
  ])("amount %j at %i decimals reads as %j", (cell, places, expected) => {
    expect(parseAmountCell(cell, places)).toBe(expected);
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
