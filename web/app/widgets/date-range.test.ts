import { describe, expect, it } from "vitest";
import type { DateRange } from "react-day-picker";
import { localDate } from "../common/dates.ts";
import { pickRangeDay, rangeLabel, rangeSelection, rangeTexts, readRangeBound } from "./date-range.ts";

const march = (day: number) => localDate(2025, 2, day);
const ymd = (date: Date | undefined) =>
  date ? [date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getHours()] : undefined;

describe("reading a range bound", () => {
  it.each([
    ["2025-03-05", [2025, 3, 5, 0]],
    ["2024-02-29", [2024, 2, 29, 0]],
    ["", undefined],
    ["2025-02-31", undefined],
    ["2025-13-01", undefined],
    ["05/03/2025", undefined],
    ["not a date", undefined],
  ])("%j reads as %j (local midnight, or an open end)", (text, expected) => {
    expect(ymd(readRangeBound(text))).toEqual(expected);
  });

  it("has no selection when both ends are open or unreadable, and keeps a lone end otherwise", () => {
    expect(rangeSelection("", "")).toBeUndefined();
    expect(rangeSelection("garbage", "2025-02-30")).toBeUndefined();
    const toOnly = rangeSelection("", "2025-03-09")!;
    expect([ymd(toOnly.from), ymd(toOnly.to)]).toEqual([undefined, [2025, 3, 9, 0]]);
    const fromOnly = rangeSelection("2025-03-05", "junk")!;
    expect([ymd(fromOnly.from), ymd(fromOnly.to)]).toEqual([[2025, 3, 5, 0], undefined]);
  });
});

describe("writing a range", () => {
  it.each<[DateRange | undefined, { from: string; to: string }]>([
    [{ from: march(5), to: march(9) }, { from: "2025-03-05", to: "2025-03-09" }],
    [{ from: march(5), to: undefined }, { from: "2025-03-05", to: "" }],
    [{ from: undefined, to: march(9) }, { from: "", to: "2025-03-09" }],
    [undefined, { from: "", to: "" }],
  ])("%j is written as %j", (range, texts) => {
    expect(rangeTexts(range)).toEqual(texts);
  });

  it.each([
    ["2025-03-05", "", "Mar 05, 2025"],
    ["2025-03-05", "2025-04-12", "Mar 05, 2025 - Apr 12, 2025"],
    ["2025-03-05", "bad", "Mar 05, 2025"],
    ["", "2025-04-12", "Pick a date range"],
    ["", "", "Pick a date range"],
  ])("from %j to %j is labelled %j", (from, to, label) => {
    expect(rangeLabel(rangeSelection(from, to), "Pick a date range")).toBe(label);
  });
});

describe("picking a day", () => {
  it.each<[string, DateRange | undefined, number, { from: string; to: string }]>([
    ["nothing chosen", undefined, 7, { from: "2025-03-07", to: "2025-03-07" }],
    ["a lone start, same day", { from: march(10) }, 10, { from: "2025-03-10", to: "2025-03-10" }],
    ["a lone start, day before", { from: march(10) }, 4, { from: "2025-03-04", to: "2025-03-10" }],
    ["a lone start, day after", { from: march(10) }, 20, { from: "2025-03-10", to: "2025-03-20" }],
    ["a one-day range, that day", { from: march(10), to: march(10) }, 10, { from: "", to: "" }],
    ["a range, its start", { from: march(10), to: march(20) }, 10, { from: "2025-03-10", to: "2025-03-10" }],
    ["a range, its end", { from: march(10), to: march(20) }, 20, { from: "2025-03-20", to: "2025-03-20" }],
    ["a range, day before it", { from: march(10), to: march(20) }, 3, { from: "2025-03-03", to: "2025-03-20" }],
    ["a range, day inside it", { from: march(10), to: march(20) }, 15, { from: "2025-03-10", to: "2025-03-15" }],
    ["a range, day beyond it", { from: march(10), to: march(20) }, 28, { from: "2025-03-10", to: "2025-03-28" }],
    ["a lone end, day before", { from: undefined, to: march(20) }, 12, { from: "2025-03-12", to: "2025-03-20" }],
    ["a lone end, day after", { from: undefined, to: march(20) }, 25, { from: "2025-03-20", to: "2025-03-25" }],
    ["a lone end, same day", { from: undefined, to: march(20) }, 20, { from: "2025-03-20", to: "2025-03-20" }],
  ])("%s", (_case, before, day, after) => {
    expect(rangeTexts(pickRangeDay(before, march(day)))).toEqual(after);
  });
});
