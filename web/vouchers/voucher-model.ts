// What a payment voucher shows, worked out from its cheques and the workspace: pages of
// cheques, the total in minor units and in words, dates, and the header texts.
import { parseDate, shortMonthNames } from "../app/common/dates.ts";
import { voucherTotalAmount, type VoucherDetails } from "./voucher-record.ts";
import { parseAmount, type DecimalPlaces } from "../app/cheque-maths/money.ts";
import { amountInWords, currencyByCode } from "../app/cheque-maths/words.ts";

export const voucherFirstPageRows = 12;
export const voucherPageRows = 20;
export const voucherTitle = "Payment Voucher";

/** One row of a voucher's cheque table. */
export interface VoucherCheque {
  id: string;
  number: number | string;
  date: string;
  amount: string;
  payee: string;
  memo: string;
}

/** A page has room for its most rows at this many lines each, with the totals and signatures. */
export const voucherLinesPerRow = 2;

/**
 * Pages of cheques: the first holds at most 12, each later one at most 20, and fewer when
 * their rows' lines (`rowLines`, the tallest cell's) would need more room than that many
 * two-line rows. A row too tall for any page still gets one of its own.
 */
export function paginateVoucherCheques<T>(cheques: readonly T[], rowLines: (cheque: T) => number = () => 1): T[][] {
  const pages: T[][] = [];
  let page: T[] = [];
  let linesUsed = 0;
  for (const cheque of cheques) {
    const lines = Math.max(rowLines(cheque), 1);
    const maxRows = pages.length === 0 ? voucherFirstPageRows : voucherPageRows;
    if (page.length > 0 && (page.length >= maxRows || linesUsed + lines > maxRows * voucherLinesPerRow)) {
      pages.push(page);
      page = [];
      linesUsed = 0;
    }
    page.push(cheque);
    linesUsed += lines;
  }
  pages.push(page);
  return pages;
}

/** The lines a text wraps to in a cell of `width`: at spaces, and inside a word too long for a line. */
export function wrappedLineCount(text: string, width: number, measure: (text: string) => number): number {
  const words = text.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return 1;
  let lines = 1;
  let line = "";
  for (const word of words) {
    const joined = line === "" ? word : `${line} ${word}`;
    if (measure(joined) <= width) {
      line = joined;
      continue;
    }
    if (line !== "") lines += 1;
    line = "";
    for (const character of word) {
      if (line !== "" && measure(line + character) > width) {
        lines += 1;
        line = "";
      }
      line += character;
    }
  }
  return lines;
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** "05/03/2026" reads "05 Mar 2026"; other text stays as it is; nothing at all is "-". */
export function formatVoucherDate(text: string | null | undefined): string {
  const value = text ?? "";
  const date = parseDate(value);
  if (date) return `${twoDigits(date.getDate())} ${shortMonthNames[date.getMonth()]} ${String(date.getFullYear()).padStart(4, "0")}`;
  return value === "" ? "-" : value;
}

export interface VoucherTotal {
  totalAmount: string;
  totalAmountWords: string;
}

/** Adds the amounts that parse, in whole minor units; the others count for nothing. */
export function voucherTotal(
  cheques: readonly Pick<VoucherCheque, "amount">[],
  decimalPlaces: DecimalPlaces,
  currencyCode: string,
): VoucherTotal {
  const totalAmount = voucherTotalAmount(cheques, decimalPlaces);
  return { totalAmount, totalAmountWords: storedTotalWords(totalAmount, decimalPlaces, currencyCode) };
}

/** The words of a stored total, or the stored text itself when it does not read as an amount. */
export function storedTotalWords(totalAmount: string, decimalPlaces: DecimalPlaces, currencyCode: string): string {
  const amount = parseAmount(totalAmount, decimalPlaces);
  return amount ? amountInWords(amount, currencyByCode(currencyCode)) : totalAmount;
}

export interface CompanyProfile {
  companyName: string;
  accountName: string;
  companyAddress: string;
}

export function voucherCompanyName(profile: CompanyProfile): string {
  return profile.companyName || profile.accountName;
}

/** The address at its line breaks (LF or CR LF), each line trimmed, empty ones left out. */
export function voucherAddressLines(address: string): string[] {
  return address
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/** The logo stand-in: the first two characters of the company name, upper-cased. */
export function companyInitials(companyName: string): string {
  return Array.from(companyName).slice(0, 2).join("").toUpperCase();
}

/** Just the voucher's details, from any record that carries them. */
export function voucherDetailsOf(record: VoucherDetails): VoucherDetails {
  const { voucherNo, customer, unit, contactNo, propertyRef, memo } = record;
  return { voucherNo, customer, unit, contactNo, propertyRef, memo };
}

/** What the voucher was for, from the details that are filled in; "-" when none is. */
export function voucherBeingLine(details: VoucherDetails): string {
  const parts = [
    ["Property Reference: ", details.propertyRef],
    ["Contract No: ", details.voucherNo],
    ["Unit Reference: ", details.unit],
    ["Contact No: ", details.contactNo],
    ["Remarks: ", details.memo],
  ]
    .filter(([, value]) => value !== "")
    .map(([label, value]) => label + value);
  return parts.length > 0 ? parts.join("; ") : "-";
}

export function voucherPaidTo(cheques: readonly VoucherCheque[], customer: string): string {
  return cheques[0]?.payee || customer || "-";
}

export function chequeRemarks(cheque: VoucherCheque, voucherMemo: string): string {
  return cheque.memo || voucherMemo || "-";
}
