// One spreadsheet cell as the import rules see it, and the conversions every import shares.
import { daysInMonth } from "../../app/common/dates.ts";
import { formatAmountInput, parseAmount, type DecimalPlaces } from "../../app/cheque-maths/money.ts";

/** A workbook date cell, already turned into its calendar day so no time zone can move it. */
export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

/** Text (blank cells are ""), a number, a boolean, or a date cell's calendar day. */
export type SheetCell = string | number | boolean | CalendarDay;

const twoDigits = (n: number) => String(n).padStart(2, "0");

function isCalendarDay(value: SheetCell | undefined): value is CalendarDay {
  return typeof value === "object" && value !== null;
}

/** "DD/MM/YYYY" for a real day with a year of 100 or later, else null (31/02, month 13). */
export function calendarDate(year: number, month: number, day: number): string | null {
  const whole = [year, month, day].every(Number.isInteger);
  if (!whole || year < 100 || year > 9999 || month < 1 || month > 12) return null;
  if (day < 1 || day > daysInMonth(year, month - 1)) return null;
  return `${twoDigits(day)}/${twoDigits(month)}/${year}`;
}

const msPerDay = 86_400_000;
const serial1900Epoch = Date.UTC(1899, 11, 30);
const serial1904Epoch = Date.UTC(1904, 0, 1);

/**
 * The calendar day of a spreadsheet serial date (the time of day is dropped). The 1900
 * system counts a 29 February 1900 that never was, as every spreadsheet does; codes that
 * cannot be a day answer null.
 */
export function serialDateDay(serial: number, date1904 = false): CalendarDay | null {
  if (!Number.isFinite(serial) || serial < 0 || serial >= 2_958_466) return null;
  const whole = Math.floor(serial);
  if (!date1904 && whole < 61) {
    if (whole === 0) return { year: 1900, month: 1, day: 0 };
    if (whole === 60) return { year: 1900, month: 2, day: 29 };
    const shifted = new Date(serial1900Epoch + (whole + 1) * msPerDay);
    return { year: shifted.getUTCFullYear(), month: shifted.getUTCMonth() + 1, day: shifted.getUTCDate() };
  }
  const day = new Date((date1904 ? serial1904Epoch : serial1900Epoch) + whole * msPerDay);
  return { year: day.getUTCFullYear(), month: day.getUTCMonth() + 1, day: day.getUTCDate() };
}

/** The cell as trimmed text; a date cell reads "DD/MM/YYYY", a boolean TRUE or FALSE. */
export function cellText(value: SheetCell | undefined): string {
  if (value === undefined) return "";
  if (isCalendarDay(value)) return calendarDate(value.year, value.month, value.day) ?? "";
  if (typeof value === "boolean") return value ? "TRUE" : "FALSE";
  return String(value).trim();
}

/** Lower-case letters and digits only, so "Cheque_Date " matches "cheque date". */
export function normalizeHeader(text: string): string {
  return text.trim().toLowerCase().replace(/[^a-z0-9]/g, "");
}

/**
 * A number cell as a spreadsheet shows it: read at 15 significant digits, written out
 * without an exponent and without trailing fraction zeros. This is the one place a binary
 * number becomes an amount's digits, so =57.3*3 reads 171.9 and not 171.89999999999998.
 */
export function numberCellText(value: number): string {
  const [mantissa, exponent = "0"] = value.toPrecision(15).split("e");
  const negative = mantissa.startsWith("-");
  const [whole, fraction = ""] = mantissa.replace("-", "").split(".");
  const digits = whole + fraction;
  const point = whole.length + Number(exponent);
  let text: string;
  if (point <= 0) text = `0.${"0".repeat(-point)}${digits}`;
  else if (point >= digits.length) text = digits + "0".repeat(point - digits.length);
  else text = `${digits.slice(0, point)}.${digits.slice(point)}`;
  if (text.includes(".")) text = text.replace(/0+$/, "").replace(/\.$/, "");
  text = text.replace(/^0+(?=\d)/, "");
  return negative && text !== "0" ? `-${text}` : text;
}

const exponentNumber = /^\+?(\d+\.?\d*|\.\d+)e[+-]?\d+$/i;
// Any minus sign, bracket or closing "CR" marks a text that may be a credit.
const creditMark = /[-\u2212()]|cr\.?$/i;
const currencyMark = String.raw`(?:[a-z]{3}\s*|[$\u20ac\u00a3]\s*)?`;
const amountDigits = String.raw`[\d.,\s]*\d[\d.,\s]*`;
const creditForms = new RegExp(
  `^${currencyMark}(?:[-\u2212]\\s*${currencyMark}${amountDigits}|${amountDigits}[-\u2212]|\\(\\s*${currencyMark}${amountDigits}\\)|${amountDigits}cr\\.?)$`,
  "i",
);

/**
 * The cell as written when it holds a credit (a negative number, or an amount with a minus
 * sign, in brackets or followed by CR), else null. Imports refuse credits by name.
 */
export function creditCellText(value: SheetCell | undefined): string | null {
  if (typeof value === "number") return Number.isFinite(value) && value < 0 ? numberCellText(value) : null;
  if (typeof value !== "string") return null;
  const text = value.trim();
  return creditForms.test(text) ? text : null;
}

/**
 * The amount text of a cell at D decimal places (digits, one point, thousands commas,
 * surplus fraction digits cut), or null. A credit must never become a payment, so a minus
 * sign, brackets or a closing CR refuse the cell; so do date and boolean cells, numbers
 * written with an exponent and texts with two points, whose digits are not the amount.
 */
export function parseAmountCell(value: SheetCell | undefined, decimalPlaces: DecimalPlaces): string | null {
  if (value === undefined || typeof value === "boolean" || isCalendarDay(value)) return null;
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  if (typeof value === "number" && exponentNumber.test(String(value))) return null;
  const text = typeof value === "number" ? numberCellText(value) : value.trim();
  if (creditMark.test(text) || exponentNumber.test(text)) return null;
  // Two points ("1.250.000") are no amount; filtering would make them 1.25.
  if (parseAmount(text, decimalPlaces) === null) return null;
  const filtered = formatAmountInput(text, decimalPlaces);
  if (filtered === "" || parseAmount(filtered, decimalPlaces) === null) return null;
  return filtered;
}

const dayFirstDate = /^(\d{1,2})[/-](\d{1,2})[/-](\d{4})$/;
const yearFirstDate = /^(\d{4})[/-](\d{1,2})[/-](\d{1,2})$/;

/**
 * "DD/MM/YYYY" from a date cell, a serial date number, or text written D/M/YYYY,
 * D-M-YYYY, YYYY/M/D or YYYY-M-D; null for anything else, blank text included.
 */
export function parseDateCell(value: SheetCell | undefined): string | null {
  if (value === undefined || typeof value === "boolean") return null;
  if (isCalendarDay(value)) return calendarDate(value.year, value.month, value.day);
  if (typeof value === "number") {
    const day = serialDateDay(value);
    return day && calendarDate(day.year, day.month, day.day);
  }
  const text = value.trim();
  const dayFirst = dayFirstDate.exec(text);
  if (dayFirst) return calendarDate(Number(dayFirst[3]), Number(dayFirst[2]), Number(dayFirst[1]));
  const yearFirst = yearFirstDate.exec(text);
  if (yearFirst) return calendarDate(Number(yearFirst[1]), Number(yearFirst[2]), Number(yearFirst[3]));
  return null;
}
