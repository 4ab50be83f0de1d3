// The cheque-job record: the values a job editor keeps, the defaults of a new job, the
// reading of a saved job (any member may be missing or malformed), and the save body in
// the order the host is sent it. The payment voucher's total lives here too, since it is
// read off a job's cheques.
import { noCrossing } from "../app/cheque-maths/crossing-options.ts";
import { formatDate, parseDate } from "../app/common/dates.ts";
import { formatAmountInput, type DecimalPlaces } from "../app/cheque-maths/money.ts";
import { chequeCountOf, contractPeriodOptions, type GeneratedCheque, type ScheduleMode } from "../app/cheque-maths/schedules.ts";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import type { VoucherDetails } from "../vouchers/voucher-record.ts";

export const paymentOptions: readonly ScheduleMode[] = ["repeat", "split", "contract"];

/** One edited cheque; every member is always present. */
export interface ChequeOverride {
  payee: string;
  amount: string;
  date: string;
  crossing: string;
  memo: string;
}

/** Cheque id → field key → false when that field is not printed on that cheque. */
export type ChequeFieldVisibility = Record<string, Record<string, boolean>>;

/** What the job editor edits; a save sends these between the template and the cheques. */
export type ChequeJobValues = VoucherDetails & {
  payee: string;
  crossing: string;
  currencyCode: string;
  decimalPlaces: DecimalPlaces;
  amount: string;
  mode: ScheduleMode;
  frequency: string;
  chequeCount: number;
  startDate: string;
  printedChequeIds: string[];
  chequeOverrides: Record<string, ChequeOverride>;
  chequePrintableFieldVisibility: ChequeFieldVisibility;
};

/** A saved job as the host answers it. */
export interface ChequeJob extends ChequeJobValues {
  id: string;
  bank: Bank;
  template: ChequeTemplate;
  cheques: GeneratedCheque[];
  createdAt?: string;
  updatedAt?: string;
}

export type ChequeJobSaveBody = ChequeJobValues & {
  jobId?: string;
  bank: Bank;
  template: ChequeTemplate;
  cheques: GeneratedCheque[];
};

export const defaultDecimalPlaces = 2;
export const defaultFrequency = "1m";
export const defaultContractPeriod = "12m";
const fallbackCurrency = "AED";

const isContractPeriod = (frequency: string) => contractPeriodOptions.some((option) => option.value === frequency);

/** A template record may lack its currency; the templates' own default stands in. */
export function templateCurrency(template: Pick<ChequeTemplate, "currency"> | null | undefined): string {
  return typeof template?.currency === "string" && template.currency !== "" ? template.currency : fallbackCurrency;
}

/** A new job: repeat one cheque monthly from today, in the template's currency, at two decimals. */
export function newJobValues(template: Pick<ChequeTemplate, "currency">, today: Date = new Date()): ChequeJobValues {
  return {
    payee: "",
    crossing: noCrossing,
    memo: "",
    currencyCode: templateCurrency(template),
    decimalPlaces: defaultDecimalPlaces,
    amount: "",
    mode: "repeat",
    frequency: defaultFrequency,
    chequeCount: 1,
    startDate: formatDate(today),
    voucherNo: "",
    customer: "",
    unit: "",
    contactNo: "",
    propertyRef: "",
    printedChequeIds: [],
    chequeOverrides: {},
    chequePrintableFieldVisibility: {},
  };
}

type JobAmounts = Pick<ChequeJobValues, "decimalPlaces" | "amount" | "chequeOverrides">;

/**
 * The job at D decimals with every amount it holds, its own and each edited cheque's,
 * filtered at D: surplus fraction digits are cut, not rounded. So a cheque's figures, its
 * words and the voucher's total always read the same amount.
 */
export function withDecimalPlaces<T extends JobAmounts>(values: T, decimalPlaces: DecimalPlaces): T {
  const chequeOverrides: Record<string, ChequeOverride> = {};
  for (const [id, edit] of Object.entries(values.chequeOverrides)) {
    chequeOverrides[id] = { ...edit, amount: formatAmountInput(edit.amount, decimalPlaces) };
  }
  return { ...values, decimalPlaces, amount: formatAmountInput(values.amount, decimalPlaces), chequeOverrides };
}

type Loose = Record<string, unknown>;

const isObject = (value: unknown): value is Loose => typeof value === "object" && value !== null && !Array.isArray(value);
const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);

function decimalPlacesOr(value: unknown, fallback: DecimalPlaces): DecimalPlaces {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 4 ? value : fallback;
}

function modeOr(value: unknown, fallback: ScheduleMode): ScheduleMode {
  return paymentOptions.find((mode) => mode === value) ?? fallback;
}

function chequeCountOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? chequeCountOf(value) : fallback;
}

function startDateOr(value: unknown, fallback: string): string {
  return typeof value === "string" && parseDate(value) ? value : fallback;
}

function overrideOf(value: Loose, today: string): ChequeOverride {
  return {
    payee: textOr(value.payee, ""),
    amount: textOr(value.amount, ""),
    date: textOr(value.date, today),
    crossing: textOr(value.crossing, noCrossing),
    memo: textOr(value.memo, ""),
  };
}

function overridesOf(value: unknown, today: string): Record<string, ChequeOverride> {
  if (!isObject(value)) return {};
  const overrides: Record<string, ChequeOverride> = {};
  for (const [id, entry] of Object.entries(value)) {
    if (isObject(entry)) overrides[id] = overrideOf(entry, today);
  }
  return overrides;
}

function visibilityOf(value: unknown): ChequeFieldVisibility {
  if (!isObject(value)) return {};
  const visibility: ChequeFieldVisibility = {};
  for (const [id, entry] of Object.entries(value)) {
    if (!isObject(entry)) continue;
    visibility[id] = Object.fromEntries(
      Object.entries(entry).filter((pair): pair is [string, boolean] => typeof pair[1] === "boolean"),
    );
  }
  return visibility;
}

function printedIdsOf(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return [...new Set(value.filter((id): id is string => typeof id === "string"))];
}

/**
 * The values of a saved job. A member that is missing, or not of its type, takes the
 * new-job default; a contract whose period is not a contract period gets one year; amounts
 * stored with more fraction digits than the job's decimals are cut to them.
 */
export function openedJobValues(
  job: unknown,
  template: Pick<ChequeTemplate, "currency">,
  today: Date = new Date(),
): ChequeJobValues {
  const defaults = newJobValues(template, today);
  const saved: Loose = isObject(job) ? job : {};
  const mode = modeOr(saved.mode, defaults.mode);
  let frequency = textOr(saved.frequency, defaults.frequency);
  if (mode === "contract" && !isContractPeriod(frequency)) frequency = defaultContractPeriod;
  const values: ChequeJobValues = {
    payee: textOr(saved.payee, defaults.payee),
    crossing: textOr(saved.crossing, defaults.crossing),
    memo: textOr(saved.memo, defaults.memo),
    currencyCode: textOr(saved.currencyCode, defaults.currencyCode),
    decimalPlaces: decimalPlacesOr(saved.decimalPlaces, defaults.decimalPlaces),
    amount: textOr(saved.amount, defaults.amount),
    mode,
    frequency,
    chequeCount: chequeCountOr(saved.chequeCount, defaults.chequeCount),
    startDate: startDateOr(saved.startDate, defaults.startDate),
    voucherNo: textOr(saved.voucherNo, defaults.voucherNo),
    customer: textOr(saved.customer, defaults.customer),
    unit: textOr(saved.unit, defaults.unit),
    contactNo: textOr(saved.contactNo, defaults.contactNo),
    propertyRef: textOr(saved.propertyRef, defaults.propertyRef),
    printedChequeIds: printedIdsOf(saved.printedChequeIds),
    chequeOverrides: overridesOf(saved.chequeOverrides, defaults.startDate),
    chequePrintableFieldVisibility: visibilityOf(saved.chequePrintableFieldVisibility),
  };
  return withDecimalPlaces(values, values.decimalPlaces);
}

export interface SaveBodyParts {
  /** The saved job this save replaces; absent for a job not opened from the saved list. */
  jobId?: string | null;
  bank: Bank;
  /** The effective template (the template with its override applied). */
  template: ChequeTemplate;
  values: ChequeJobValues;
  /** The cheques as shown, edits applied. */
  cheques: GeneratedCheque[];
}

/** The request body of a save, its members in the order they are sent. */
export function chequeJobSaveBody({ jobId, bank, template, values, cheques }: SaveBodyParts): ChequeJobSaveBody {
  return {
    ...(jobId ? { jobId } : {}),
    bank,
    template,
    payee: values.payee,
    crossing: values.crossing,
    memo: values.memo,
    currencyCode: values.currencyCode,
    decimalPlaces: values.decimalPlaces,
    amount: values.amount,
    mode: values.mode,
    frequency: values.frequency,
    chequeCount: values.chequeCount,
    startDate: values.startDate,
    voucherNo: values.voucherNo,
    customer: values.customer,
    unit: values.unit,
    contactNo: values.contactNo,
    propertyRef: values.propertyRef,
    printedChequeIds: values.printedChequeIds,
    chequeOverrides: values.chequeOverrides,
    chequePrintableFieldVisibility: values.chequePrintableFieldVisibility,
    cheques,
  };
}

function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => sameJson(item, b[i]));
  }
  if (!isObject(a) || !isObject(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => key in b && sameJson(a[key], b[key]));
}

/** Two value sets describe the same job (member order aside); tells whether there is anything to lose. */
export function sameJobValues(a: ChequeJobValues, b: ChequeJobValues): boolean {
  return sameJson(a, b);
}
