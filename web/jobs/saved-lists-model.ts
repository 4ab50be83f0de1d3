// What the saved cheque jobs and saved payment vouchers lists show of each record. Stored
// records may come from any client, so every member is read defensively.
import { shortMonthNames } from "../app/common/dates.ts";
import type { VoucherCheque } from "../vouchers/voucher-model.ts";

type Loose = Record<string, unknown>;

export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const objectOf = (value: unknown): Loose => (typeof value === "object" && value !== null ? (value as Loose) : {});
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** The non-blank ones of the texts, trimmed, joined by " / ". */
function joinedTrimmed(...texts: unknown[]): string {
  return texts
    .map((text) => textOf(text).trim())
    .filter((text) => text !== "")
    .join(" / ");
}

/** The job's payee, else the first cheque payee that is not blank, else its voucher or customer. */
export function savedJobTitle(job: Loose): string {
  const payee = textOf(job.payee).trim();
  if (payee) return payee;
  const chequePayee = listOf(job.cheques)
    .map((cheque) => textOf(objectOf(cheque).payee))
    .find((text) => text.trim() !== "");
  if (chequePayee) return chequePayee;
  return textOf(job.voucherNo).trim() || textOf(job.customer).trim() || "Untitled job";
}

export function savedJobSubtitle(job: Loose): string {
  return joinedTrimmed(job.voucherNo, job.customer);
}

export function savedVoucherTitle(voucher: Loose): string {
  return joinedTrimmed(voucher.voucherNo, voucher.customer) || "Untitled voucher";
}

export function chequeCountLabel(count: number): string {
  return `${count} ${count === 1 ? "cheque" : "cheques"}`;
}

export function storedChequeCount(job: Loose): number {
  return listOf(job.cheques).length;
}

/** A voucher's own count, or its rows when the count is not a whole number. */
export function voucherChequeCount(voucher: Loose): number {
  const count = voucher.chequeCount;
  return typeof count === "number" && Number.isInteger(count) && count >= 0 ? count : listOf(voucher.cheques).length;
}

/** "07 Mar 2026" on this computer's calendar, with the app's own month names; "" for no date. */
export function localDateLabel(timestamp: unknown): string {
  const text = textOf(timestamp);
  const date = text ? new Date(text) : null;
  if (!date || Number.isNaN(date.getTime())) return "";
  return `${String(date.getDate()).padStart(2, "0")} ${shortMonthNames[date.getMonth()]} ${date.getFullYear()}`;
}

/** The small facts of a card: when it was saved, its cheques, and unit, contact number and property reference when not blank. */
export function cardFacts(record: Loose, chequeCount: number): string[] {
  const details = [record.unit, record.contactNo, record.propertyRef].map(textOf).filter((text) => text.trim() !== "");
  return [localDateLabel(record.createdAt), chequeCountLabel(chequeCount), ...details].filter((fact) => fact !== "");
}

/** "first-last" of the jobs shown, counted across pages. */
export function shownRange(page: number, pageSize: number, shown: number): { first: number; last: number } {
  const first = (page - 1) * pageSize + 1;
  return { first, last: first + shown - 1 };
}

/** A saved voucher's rows as the cheques of its pages. */
export function savedVoucherCheques(voucher: Loose): VoucherCheque[] {
  const id = textOf(voucher.id);
  return listOf(voucher.cheques).map((row, index) => {
    const cheque = objectOf(row);
    const number = typeof cheque.number === "number" || typeof cheque.number === "string" ? cheque.number : index + 1;
    return {
      id: `${id}-${number}`,
      number,
      date: textOf(cheque.date),
      amount: textOf(cheque.amount),
      payee: textOf(cheque.payee),
      memo: textOf(cheque.remarks),
    };
  });
}

export const allBanks = "__all_banks__";

export interface SavedJobsFilters {
  search: string;
  bankId: string;
  createdDateFrom: string;
  createdDateTo: string;
}

export const noJobFilters: SavedJobsFilters = { search: "", bankId: allBanks, createdDateFrom: "", createdDateTo: "" };

export function hasJobFilters(filters: SavedJobsFilters): boolean {
  return (
    filters.search.trim() !== "" || filters.bankId !== allBanks || filters.createdDateFrom !== "" || filters.createdDateTo !== ""
  );
}

/** The query of one page: empty filters are left out. */
export function savedJobsQuery(
  filters: SavedJobsFilters,
  page: number,
  pageSize: number,
): { page: number; pageSize: number; search?: string; bankId?: string; createdDateFrom?: string; createdDateTo?: string } {
  const search = filters.search.trim();
  return {
    page,
    pageSize,
    ...(search ? { search } : {}),
    ...(filters.bankId !== allBanks ? { bankId: filters.bankId } : {}),
    ...(filters.createdDateFrom ? { createdDateFrom: filters.createdDateFrom } : {}),
    ...(filters.createdDateTo ? { createdDateTo: filters.createdDateTo } : {}),
  };
}
