import { format, isValid, parseISO } from "date-fns";
import { addToRange, type DateRange } from "react-day-picker";

/** A range filter as its owner keeps it: "yyyy-MM-dd" bounds, "" for an open end. */
export type DateRangeTexts = { from: string; to: string };

/** Reads one bound; empty or unreadable text is an open end. */
export function readRangeBound(text: string): Date | undefined {
  if (!text) return undefined;
  const date = parseISO(text);
  return isValid(date) ? date : undefined;
}

export function rangeSelection(fromValue: string, toValue: string): DateRange | undefined {
  const from = readRangeBound(fromValue);
  const to = readRangeBound(toValue);
  return from || to ? { from, to } : undefined;
}

export function rangeTexts(range: DateRange | undefined): DateRangeTexts {
  const text = (date: Date | undefined) => (date ? format(date, "yyyy-MM-dd") : "");
  return { from: text(range?.from), to: text(range?.to) };
}

export function rangeLabel(range: DateRange | undefined, placeholder: string): string {
  if (!range?.from) return placeholder;
  const from = format(range.from, "LLL dd, y");
  return range.to ? `${from} - ${format(range.to, "LLL dd, y")}` : from;
}

/**
 * The selection after a click on a day. A range that has only its end would be cleared by the
 * calendar's rules whatever day is clicked; its end serves as the start instead, so the click picks.
 */
export function pickRangeDay(range: DateRange | undefined, day: Date): DateRange | undefined {
  const start = range && !range.from && range.to ? { from: range.to, to: undefined } : range;
  return addToRange(day, start);
}
