// The filters, paging and row texts of the cheques directory and reconciliation.
import { shortMonthNames } from "../app/common/dates.ts";
import type { StoredGeneralCheque } from "./general-cheque-model.ts";
import type { Pagination } from "../app/common/records.ts";

export type ChequesListMode = "directory" | "reconciliation";

export const allPayees = "__all_payees__";
export const allStatuses = "__all_statuses__";
export const allChequebooks = "__all_chequebooks__";
export const pageSizes = [10, 20, 50] as const;

export interface ChequeFilters {
  search: string;
  voucherNo: string;
  payee: string;
  status: string;
  chequebookId: string;
  issueDateFrom: string;
  issueDateTo: string;
  chequeDateFrom: string;
  chequeDateTo: string;
}

export const initialFilters: ChequeFilters = {
  search: "",
  voucherNo: "",
  payee: allPayees,
  status: allStatuses,
  chequebookId: allChequebooks,
  issueDateFrom: "",
  issueDateTo: "",
  chequeDateFrom: "",
  chequeDateTo: "",
};

// What the list request carries: the page, its size and every filter that is set, its
// texts trimmed; the "all" choices are not sent.
export function listRequest(filters: ChequeFilters, page: number, pageSize: number) {
  const chosen = (value: string, all: string) => (value === all ? "" : value);
  return {
    page,
    pageSize,
    search: filters.search.trim(),
    payee: chosen(filters.payee, allPayees),
    status: chosen(filters.status, allStatuses),
    voucherNo: filters.voucherNo.trim(),
    chequebookId: chosen(filters.chequebookId, allChequebooks),
    issueDateFrom: filters.issueDateFrom,
    issueDateTo: filters.issueDateTo,
    chequeDateFrom: filters.chequeDateFrom,
    chequeDateTo: filters.chequeDateTo,
  };
}

export function filtersActive(filters: ChequeFilters): boolean {
  const request = listRequest(filters, 1, pageSizes[0]);
  return Object.entries(request).some(([key, value]) => key !== "page" && key !== "pageSize" && value !== "");
}

// "Showing 11-20 of 23", or nothing while there is no cheque.
export function showingText(pagination: Pick<Pagination, "page" | "pageSize" | "total">, shownCount: number): string | null {
  if (pagination.total <= 0) return null;
  const first = (pagination.page - 1) * pagination.pageSize + 1;
  return `Showing ${first}-${first + shownCount - 1} of ${pagination.total}`;
}

// After the only cheque of a later page is deleted, that page is gone: show the one before.
export function pageAfterDelete(page: number, shownCount: number): number {
  return shownCount === 1 && page > 1 ? page - 1 : page;
}

const trimmedText = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export function chequeTitle(cheque: Pick<StoredGeneralCheque, "payee" | "payeeName">): string {
  return trimmedText(cheque.payeeName) || trimmedText(cheque.payee) || "Untitled cheque";
}

export function invoiceCountText(details: unknown): string {
  const count = Array.isArray(details) ? details.length : 0;
  return `${count} invoice${count === 1 ? "" : "s"}`;
}

// The record's creation day in this computer's time zone, as "07 May 2026".
export function createdDayText(createdAt: unknown): string {
  const date = typeof createdAt === "string" ? new Date(createdAt) : null;
  if (!date || Number.isNaN(date.getTime())) return "";
  return `${String(date.getDate()).padStart(2, "0")} ${shortMonthNames[date.getMonth()]} ${date.getFullYear()}`;
}

export function amountText(cheque: Pick<StoredGeneralCheque, "template" | "amount">): string {
  const currency = typeof cheque.template?.currency === "string" ? cheque.template.currency : "";
  const amount = typeof cheque.amount === "string" ? cheque.amount : "";
  return [currency, amount].filter(Boolean).join(" ");
}
