// The job editor's logic over plain values: the cheques with their single-cheque edits,
// the edits themselves, printed marks, which fields each cheque prints, the cheque-back
// text and the putting in of an imported schedule.
import { noCrossing } from "../app/cheque-maths/crossing-options.ts";
import { addMonthsClamped, formatDate, parseDate } from "../app/common/dates.ts";
import { amountWordsLines } from "../app/cheque-maths/field-lines.ts";
import type { TextMeasure, TwoLines } from "../app/cheque-maths/line-fit.ts";
import { formatAmountInput, parseAmount, toMinorUnits } from "../app/cheque-maths/money.ts";
import {
  chequeCountOf,
  generateCheques,
  scheduleMonthOffset,
  type GeneratedCheque,
  type ScheduleTemplate,
} from "../app/cheque-maths/schedules.ts";
import { currencyByCode } from "../app/cheque-maths/words.ts";
import type { ChequeFieldVisibility, ChequeJobValues, ChequeOverride } from "./cheque-job-record.ts";
import type { VoucherDetails } from "../vouchers/voucher-record.ts";

/** The values that shape a job's cheques. */
export type ScheduleValues = Pick<
  ChequeJobValues,
  | "payee"
  | "crossing"
  | "memo"
  | "currencyCode"
  | "decimalPlaces"
  | "amount"
  | "mode"
  | "frequency"
  | "chequeCount"
  | "startDate"
  | "chequeOverrides"
>;

export interface ScheduleOptions {
  today?: Date;
  measure?: TextMeasure;
}

/**
 * The job's schedule with every edited cheque taking its edit. An edited amount gets its
 * own words, and an amount that does not parse (an emptied cell) gets none: the figures
 * and the words of a cheque never disagree.
 */
export function chequesWithOverrides(
  template: ScheduleTemplate,
  values: ScheduleValues,
  options: ScheduleOptions = {},
): GeneratedCheque[] {
  const generated = generateCheques(
    {
      template,
      payee: values.payee,
      crossing: values.crossing,
      memo: values.memo,
      currencyCode: values.currencyCode,
      decimalPlaces: values.decimalPlaces,
      amountInput: values.amount,
      mode: values.mode,
      frequency: values.frequency,
      chequeCount: values.chequeCount,
      startDate: values.startDate,
    },
    options,
  );
  const currency = currencyByCode(values.currencyCode);
  const visibleFields = template.fields.filter((field) => field.visible);
  // Imported jobs edit every cheque; most share a few amounts, so fit each amount once.
  const wordsByUnits = new Map<bigint, TwoLines>();
  const wordsOf = (amountText: string): TwoLines => {
    const amount = parseAmount(amountText, values.decimalPlaces);
    if (!amount) return { line1: "", line2: "" };
    const units = toMinorUnits(amount, values.decimalPlaces);
    let lines = wordsByUnits.get(units);
    if (!lines) {
      lines = amountWordsLines(amount, currency, visibleFields, template.imageWidth, template.fontSize, options.measure);
      wordsByUnits.set(units, lines);
    }
    return lines;
  };
  const shown = generated.map((cheque) => {
    const edit = values.chequeOverrides[cheque.id];
    if (!edit) return cheque;
    const words = wordsOf(edit.amount);
    return {
      ...cheque,
      date: edit.date,
      amount: edit.amount,
      amountWordsLine1: words.line1,
      amountWordsLine2: words.line2,
      payee: edit.payee,
      crossing: edit.crossing,
      memo: edit.memo,
    };
  });
  return continuedAfterLastEdit(shown, values);
}

/**
 * Cheques after the last edited one (those added to an imported schedule) continue from
 * its date at the job's interval when the schedule would date them on or before it, so
 * dates never go back or repeat. Otherwise they keep the schedule's own dates.
 */
function continuedAfterLastEdit(cheques: GeneratedCheque[], values: ScheduleValues): GeneratedCheque[] {
  let last = cheques.length - 1;
  while (last >= 0 && values.chequeOverrides[cheques[last].id] === undefined) last -= 1;
  if (last < 0 || last === cheques.length - 1) return cheques;
  const anchor = parseDate(cheques[last].date);
  const next = parseDate(cheques[last + 1].date);
  if (!anchor || !next || next > anchor) return cheques;
  const offset = (index: number) => scheduleMonthOffset(values.mode, values.frequency, index, cheques.length);
  return cheques.map((cheque, index) =>
    index <= last ? cheque : { ...cheque, date: formatDate(addMonthsClamped(anchor, offset(index) - offset(last))) },
  );
}

export type ChequeMember = keyof ChequeOverride;

/**
 * One edit of one cheque: the cheque loses its printed mark and gets a whole edit, the
 * edited member new and the rest from its earlier edit, else from the cheque shown.
 * An id that names neither an edit nor a shown cheque changes nothing but the mark.
 */
export function editCheque(
  values: ChequeJobValues,
  cheques: readonly GeneratedCheque[],
  id: string,
  member: ChequeMember,
  value: string,
  today: Date = new Date(),
): ChequeJobValues {
  const unmarked = { ...values, printedChequeIds: values.printedChequeIds.filter((printed) => printed !== id) };
  const earlier = values.chequeOverrides[id];
  const shown = cheques.find((cheque) => cheque.id === id);
  if (!earlier && !shown) return unmarked;
  const base: ChequeOverride = earlier ?? {
    payee: shown?.payee ?? "",
    amount: shown?.amount ?? "",
    date: shown?.date ?? formatDate(today),
    crossing: shown?.crossing ?? noCrossing,
    memo: shown?.memo ?? "",
  };
  const edited: ChequeOverride = {
    ...base,
    [member]: member === "amount" ? formatAmountInput(value, values.decimalPlaces) : value,
  };
  return { ...unmarked, chequeOverrides: { ...values.chequeOverrides, [id]: edited } };
}

/** Marks a cheque printed (once) or takes the mark off. */
export function setPrinted(values: ChequeJobValues, id: string, printed: boolean): ChequeJobValues {
  const others = values.printedChequeIds.filter((printedId) => printedId !== id);
  return { ...values, printedChequeIds: printed ? [...others, id] : others };
}

/** No key of the list is turned off for the cheque. */
export function isFieldChecked(visibility: ChequeFieldVisibility, id: string, keys: readonly string[]): boolean {
  const own = visibility[id];
  return !own || keys.every((key) => own[key] !== false);
}

export function isFieldCheckedForAll(
  visibility: ChequeFieldVisibility,
  cheques: readonly Pick<GeneratedCheque, "id">[],
  keys: readonly string[],
): boolean {
  return cheques.every((cheque) => isFieldChecked(visibility, cheque.id, keys));
}

function withKeys(visibility: ChequeFieldVisibility, id: string, keys: readonly string[], shown: boolean) {
  const own = { ...visibility[id] };
  for (const key of keys) own[key] = shown;
  return { ...visibility, [id]: own };
}

/** Any of the keys off shows them all; otherwise all of them are turned off. */
export function toggleField(values: ChequeJobValues, id: string, keys: readonly string[]): ChequeJobValues {
  const visibility = values.chequePrintableFieldVisibility;
  const show = !isFieldChecked(visibility, id, keys);
  return { ...values, chequePrintableFieldVisibility: withKeys(visibility, id, keys, show) };
}

/** The same over every cheque: any of them with a key off shows the keys on all. */
export function toggleFieldForAll(
  values: ChequeJobValues,
  cheques: readonly Pick<GeneratedCheque, "id">[],
  keys: readonly string[],
): ChequeJobValues {
  let visibility = values.chequePrintableFieldVisibility;
  const show = !isFieldCheckedForAll(visibility, cheques, keys);
  for (const cheque of cheques) visibility = withKeys(visibility, cheque.id, keys, show);
  return { ...values, chequePrintableFieldVisibility: visibility };
}

/** The cheque-back's opening text from the job's voucher details; blank details are left out. */
export function backsideInitialText(values: Pick<ChequeJobValues, "propertyRef" | "voucherNo" | "unit" | "contactNo">): string {
  return [
    ["Property Reference: ", values.propertyRef],
    ["Contract No: ", values.voucherNo],
    ["Unit Reference: ", values.unit],
    ["Contact No: ", values.contactNo],
  ]
    .map(([label, value]) => [label, value.trim()])
    .filter(([, value]) => value !== "")
    .map(([label, value]) => label + value)
    .join("; ");
}

/** What an accepted spreadsheet import hands the editor. */
export interface ImportedCheques extends VoucherDetails {
  currencyCode: string | null;
  decimalPlaces: number | null;
  cheques: readonly ChequeOverride[];
}

/**
 * An import becomes a monthly repeat of as many cheques as rows, the first row giving the
 * job's own values and every row its cheque's edit, so each cheque prints its own row.
 */
export function applyChequeImport(values: ChequeJobValues, data: ImportedCheques, today: Date = new Date()): ChequeJobValues {
  const first = data.cheques[0];
  const chequeOverrides: Record<string, ChequeOverride> = {};
  data.cheques.forEach((cheque, index) => {
    chequeOverrides[`repeat-${index}`] = {
      payee: cheque.payee,
      amount: cheque.amount,
      date: cheque.date,
      crossing: cheque.crossing,
      memo: cheque.memo,
    };
  });
  return {
    ...values,
    mode: "repeat",
    frequency: "1m",
    chequeCount: chequeCountOf(data.cheques.length),
    startDate: first?.date ?? formatDate(today),
    payee: first?.payee ?? "",
    amount: first?.amount ?? "",
    crossing: first?.crossing ?? noCrossing,
    memo: data.memo || first?.memo || "",
    currencyCode: data.currencyCode || values.currencyCode,
    decimalPlaces: data.decimalPlaces ?? values.decimalPlaces,
    voucherNo: data.voucherNo,
    customer: data.customer,
    unit: data.unit,
    contactNo: data.contactNo,
    propertyRef: data.propertyRef,
    printedChequeIds: [],
    chequePrintableFieldVisibility: {},
    chequeOverrides,
  };
}
