import { addMonthsClamped, formatDate, parseDate } from "../common/dates.ts";
import { amountWordsLines, type LineField } from "./field-lines.ts";
import { measureTextWidth, type TextMeasure, type TwoLines } from "./line-fit.ts";
import { formatMinorUnits, fromMinorUnits, parseAmount, toMinorUnits, type DecimalPlaces } from "./money.ts";
import { currencyByCode } from "./words.ts";

export type ScheduleMode = "repeat" | "split" | "contract";

/** What a schedule reads of the effective template. */
export interface ScheduleTemplate {
  fields: readonly LineField[];
  imageWidth: number;
  fontSize: number;
}

export interface ScheduleEntry {
  template: ScheduleTemplate;
  payee: string;
  crossing: string;
  memo: string;
  currencyCode: string;
  decimalPlaces: DecimalPlaces;
  amountInput: string;
  /** Any value other than "split" or "contract" schedules as "repeat". */
  mode: string;
  /** Month count text: the interval for repeat and split, the period for contract. */
  frequency: string;
  chequeCount: number | string | null | undefined;
  /** "DD/MM/YYYY"; a text that is no date starts the schedule today. */
  startDate: string;
}

export interface GeneratedCheque {
  id: string;
  number: number;
  date: string;
  amount: string;
  amountWordsLine1: string;
  amountWordsLine2: string;
  payee: string;
  crossing: string;
  memo: string;
}

export interface MonthOption {
  value: string;
  label: string;
  months: number;
}

export const repeatIntervalOptions: readonly MonthOption[] = Array.from({ length: 12 }, (_, i) => ({
  value: `${i + 1}m`,
  label: i === 0 ? "1 month" : `${i + 1} months`,
  months: i + 1,
}));

export const contractPeriodOptions: readonly MonthOption[] = [
  { value: "3m", label: "3 months", months: 3 },
  { value: "6m", label: "6 months", months: 6 },
  { value: "9m", label: "9 months", months: 9 },
  ...Array.from({ length: 10 }, (_, i) => ({
    value: `${12 * (i + 1)}m`,
    label: i === 0 ? "1 year" : `${i + 1} years`,
    months: 12 * (i + 1),
  })),
];

/** A schedule never holds more cheques than this, so a mistyped count cannot freeze the window. */
export const maxChequeCount = 1000;

export const chequeCountLimitMessage = "A schedule holds at most 1,000 cheques; the count is held at 1,000.";

/** The leading base-10 integer of a month-count text when positive, else 1 ("6m" gives 6). */
export function frequencyMonths(text: string): number {
  const months = Number.parseInt(text, 10);
  return months > 0 ? months : 1;
}

function requestedCount(n: number | string | null | undefined): number {
  const value = Math.floor(Number(n ?? 0));
  return Number.isNaN(value) ? 0 : value;
}

/** Whole cheques from 1 to `maxChequeCount`; a missing or non-numeric count gives 1. */
export function chequeCountOf(n: number | string | null | undefined): number {
  return Math.min(Math.max(requestedCount(n), 1), maxChequeCount);
}

/** The message a form shows while the count asked for is above the cap, else null. */
export function chequeCountNotice(n: number | string | null | undefined): string | null {
  return requestedCount(n) > maxChequeCount ? chequeCountLimitMessage : null;
}

function scheduleModeOf(mode: string): ScheduleMode {
  return mode === "split" || mode === "contract" ? mode : "repeat";
}

// Contract dates spread the period evenly: round(months × index / count), halves up, in integers.
function monthStep(mode: ScheduleMode, months: number, index: number, count: number): number {
  if (mode !== "contract") return months * index;
  return Math.floor((2 * months * index + count) / (2 * count));
}

/** How many months after the start a schedule of this mode, frequency and count dates cheque `index`. */
export function scheduleMonthOffset(mode: string, frequency: string, index: number, count: number): number {
  return monthStep(scheduleModeOf(mode), frequencyMonths(frequency), index, chequeCountOf(count));
}

/**
 * The cheques of a schedule, in date order, with ids "<mode>-<index from 0>". Dates are
 * counted from the start date each time, so month-end clamping never accumulates. Repeat
 * pays the whole amount on every cheque; split and contract divide it in minor units and put
 * the remainder on the last cheque. An amount that does not parse keeps the typed text and
 * gets empty words.
 */
export function generateCheques(
  entry: ScheduleEntry,
  options: { today?: Date; measure?: TextMeasure } = {},
): GeneratedCheque[] {
  const mode = scheduleModeOf(entry.mode);
  const places = entry.decimalPlaces;
  const parsed = parseAmount(entry.amountInput, places);
  const start = parseDate(entry.startDate) ?? options.today ?? new Date();
  const months = frequencyMonths(entry.frequency);
  const count = chequeCountOf(entry.chequeCount);
  const currency = currencyByCode(entry.currencyCode);
  const visibleFields = entry.template.fields.filter((field) => field.visible);
  const measure = options.measure ?? measureTextWidth;

  const total = parsed ? toMinorUnits(parsed, places) : null;
  const divided = mode === "split" || mode === "contract";
  const countUnits = BigInt(count);
  // At most two distinct amounts per schedule; fitting their words once keeps large schedules quick.
  const wordsByUnits = new Map<bigint, TwoLines>();
  const wordsOf = (units: bigint): TwoLines => {
    let lines = wordsByUnits.get(units);
    if (!lines) {
      lines = amountWordsLines(
        fromMinorUnits(units, places),
        currency,
        visibleFields,
        entry.template.imageWidth,
        entry.template.fontSize,
        measure,
      );
      wordsByUnits.set(units, lines);
    }
    return lines;
  };

  return Array.from({ length: count }, (_, index): GeneratedCheque => {
    let amount = entry.amountInput;
    let words: TwoLines = { line1: "", line2: "" };
    if (total !== null) {
      const isLast = index === count - 1;
      const units = divided ? total / countUnits + (isLast ? total % countUnits : 0n) : total;
      amount = formatMinorUnits(units, places);
      words = wordsOf(units);
    }
    return {
      id: `${mode}-${index}`,
      number: index + 1,
      date: formatDate(addMonthsClamped(start, monthStep(mode, months, index, count))),
      amount,
      amountWordsLine1: words.line1,
      amountWordsLine2: words.line2,
      payee: entry.payee,
      crossing: entry.crossing,
      memo: entry.memo,
    };
  });
}
