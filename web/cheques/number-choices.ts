// The cheque-number choices of a range of any size, searched and shown a window at a
// time, so that a book of 100,000 leaves never builds 100,000 list items.
import type { NumberRange } from "./general-cheque-model.ts";

export interface NumberChoices {
  count: number;
  at: (index: number) => number;
}

// Every number of the range for an empty search, else those whose digits contain the
// search's digits.
export function numberChoices(range: NumberRange, search: string): NumberChoices {
  const digits = search.replace(/\D/g, "");
  if (digits === "") return { count: range.end - range.start + 1, at: (index) => range.start + index };
  const found: number[] = [];
  for (let number = range.start; number <= range.end; number += 1) {
    if (String(number).includes(digits)) found.push(number);
  }
  return { count: found.length, at: (index) => found[index] };
}

export interface ListWindow {
  first: number;
  // One past the last row drawn.
  last: number;
}

// The rows under a scrolled viewport, with a few more on each side.
export function listWindow(scrollTop: number, viewportHeight: number, rowHeight: number, count: number, overscan = 5): ListWindow {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(count, Math.ceil((scrollTop + viewportHeight) / rowHeight) + overscan);
  return { first, last: Math.max(first, last) };
}
