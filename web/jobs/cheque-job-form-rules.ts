// The input rules of the job form. None of them shows a message: each one filters or
// corrects what was typed or chosen, so the job always holds something printable.
import type { DecimalPlaces } from "../app/cheque-maths/money.ts";
import {
  chequeCountNotice,
  chequeCountOf,
  contractPeriodOptions,
  repeatIntervalOptions,
  type ScheduleMode,
} from "../app/cheque-maths/schedules.ts";
import type { TemplateField } from "../app/common/records.ts";
import { defaultContractPeriod, defaultFrequency, withDecimalPlaces, type ChequeJobValues } from "./cheque-job-record.ts";

type ModeValues = Pick<ChequeJobValues, "mode" | "frequency">;

const isAmong = (options: readonly { value: string }[], value: string) => options.some((option) => option.value === value);

/** The frequency choices the form offers for a mode. */
export function frequencyOptionsFor(mode: ScheduleMode) {
  return mode === "contract" ? contractPeriodOptions : repeatIntervalOptions;
}

/**
 * Choosing a payment option. Choosing the current one (a toggle group reports that as
 * "") changes nothing. The frequency is kept when the new mode offers it; otherwise a
 * contract starts at one year and a repeat or split at one month, so the select never
 * hides the frequency the schedule uses.
 */
export function choosePaymentOption<T extends ModeValues>(values: T, chosen: string): T {
  const mode = (["repeat", "split", "contract"] as const).find((option) => option === chosen);
  if (!mode || mode === values.mode) return values;
  const options = frequencyOptionsFor(mode);
  if (isAmong(options, values.frequency)) return { ...values, mode };
  return { ...values, mode, frequency: mode === "contract" ? defaultContractPeriod : defaultFrequency };
}

/** A new number of decimals re-filters every amount of the job, cutting surplus fraction digits. */
export function chooseDecimalPlaces<T extends Pick<ChequeJobValues, "decimalPlaces" | "amount" | "chequeOverrides">>(
  values: T,
  decimalPlaces: DecimalPlaces,
): T {
  return withDecimalPlaces(values, decimalPlaces);
}

/** What the cheque-count field shows while typing: the digits only. */
export function countDigits(typed: string): string {
  return typed.replace(/\D/g, "");
}

/**
 * The count the typed digits stand for: at least one, at most the schedule's cap. Empty
 * digits stand for nothing while typing (null) and for one cheque when the field is left.
 */
export function countFromDigits(digits: string, leaving: boolean): number | null {
  if (digits === "") return leaving ? 1 : null;
  return chequeCountOf(digits);
}

/** The notice under the count while the typed digits ask for more cheques than the cap. */
export function countNotice(digits: string | null): string | null {
  return digits === null ? null : chequeCountNotice(digits);
}

/** The template prints this field on its cheques. */
export function hasVisibleField(template: { fields: readonly Pick<TemplateField, "key" | "visible">[] }, key: string): boolean {
  return template.fields.some((field) => field.key === key && field.visible === true);
}
