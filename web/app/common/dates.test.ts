import { describe, expect, it } from "vitest";
import {
  addMonthsClamped,
  formatDate,
  formatDateAs,
  isSameDay,
  localDate,
  monthGrid,
  monthLabel,
  parseDate,
  shortMonthNames,
} from "./dates.ts";

describe("formatDate and parseDate", () => {
  it.each([
    [2026, 0, 5, "05/01/2026"],
    [2028, 1, 29, "29/02/2028"],
    [1999, 11, 31, "31/12/1999"],
    [225, 2, 5, "05/03/0225"],
  ])("%i-%i-%i round-trips as %j", (year, month, day, text) => {
    expect(formatDate(localDate(year, month, day))).toBe(text);
    const parsed = parseDate(text)!;
    expect([parsed.getFullYear(), parsed.getMonth(), parsed.getDate(), parsed.getHours()]).toEqual([
      year,
      month,
      day,
      0,
    ]);
  });

  it.each([
    "31/02/2026",
    "29/02/2025",
    "00/01/2026",
    "15/13/2026",
    "15/00/2026",
    "01/01/0099",
    "1/1/2026",
    "01-01-2026",
    " 01/01/2026",
    "01/01/2026 ",
    "01/01/20266",
    "",
  ])("refuses %j", (text) => {
    expect(parseDate(text)).toBeNull();
  });

  it("accepts the first year above 99", () => {
    expect(parseDate("01/01/0100")?.getFullYear()).toBe(100);
  });
});

describe("formatDateAs", () => {
  it.each([
    ["05/03/2026", "dd/mm/yyyy", "05/03/2026"],
    ["05/03/2026", "mm/dd/yyyy", "03/05/2026"],
    ["05/03/2026", "yyyy-mm-dd", "2026-03-05"],
    ["05/03/2026", "dd-mm-yyyy", "05-03-2026"],
    ["05/03/2026", undefined, "05/03/2026"],
    ["05/03/2026", "dd.mm.yyyy", "05/03/2026"],
    ["29/02/2028", "yyyy-mm-dd", "2028-02-29"],
    ["29/02/2025", "yyyy-mm-dd", "29/02/2025"],
    ["05/03/0225", "yyyy-mm-dd", "0225-03-05"],
    ["next Friday", "mm/dd/yyyy", "next Friday"],
    ["", "dd-mm-yyyy", ""],
  ])("prints %j in %j as %j", (text, dateFormat, expected) => {
    expect(formatDateAs(text, dateFormat)).toBe(expected);
  });
});

describe("addMonthsClamped", () => {
  it.each([
    ["31/01/2026", 1, "28/02/2026"],
    ["31/01/2028", 1, "29/02/2028"],
    ["31/01/2026", 3, "30/04/2026"],
    ["29/02/2028", 12, "28/02/2029"],
    ["29/02/2028", 48, "29/02/2032"],
    ["15/11/2026", 2, "15/01/2027"],
    ["31/12/2026", 14, "29/02/2028"],
    ["31/03/2026", -1, "28/02/2026"],
    ["15/01/2026", -13, "15/12/2024"],
    ["10/06/2026", 0, "10/06/2026"],
  ])("%s plus %i months is %s", (start, months, expected) => {
    expect(formatDate(addMonthsClamped(parseDate(start)!, months))).toBe(expected);
  });
});

describe("calendar helpers", () => {
  it("labels a month with its English name", () => {
    expect(monthLabel(localDate(2026, 3, 17))).toBe("April 2026");
    expect(shortMonthNames[8]).toBe("Sep");
  });

  it("starts a month whose 1st is a Monday without blanks", () => {
    const cells = monthGrid(localDate(2026, 5, 20));
    expect(cells[0]?.getDate()).toBe(1);
    expect(cells.length).toBe(35);
    expect(cells.slice(30).every((cell) => cell === null)).toBe(true);
  });

  it("lays February 2026 out with six leading blanks in five weeks", () => {
    const cells = monthGrid(localDate(2026, 1, 1));
    expect(cells.slice(0, 6).every((cell) => cell === null)).toBe(true);
    expect(cells[6] && formatDate(cells[6])).toBe("01/02/2026");
    expect(cells[33] && formatDate(cells[33])).toBe("28/02/2026");
    expect(cells.length).toBe(35);
    expect(cells[34]).toBeNull();
  });

  it("compares calendar days regardless of the time of day", () => {
    expect(isSameDay(new Date(2026, 3, 17, 0, 0), new Date(2026, 3, 17, 23, 59))).toBe(true);
    expect(isSameDay(new Date(2026, 3, 17), new Date(2025, 3, 17))).toBe(false);
    expect(isSameDay(new Date(2026, 3, 17), new Date(2026, 4, 17))).toBe(false);
  });
});
