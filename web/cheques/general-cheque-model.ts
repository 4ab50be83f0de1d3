// General cheques as the entry page, the directory and reconciliation read and write them:
// statuses, payment-detail rows, the cheque-number range and its next-number suggestion,
// the total, and the bodies sent to the host.
import { normalizeName } from "../app/common/names.ts";
import type { Bank, ChequeTemplate, Payee, PaymentDetail } from "../app/common/records.ts";
import { formatDate } from "../app/common/dates.ts";
import { formatMinorUnits, sumAmounts } from "../app/cheque-maths/money.ts";
import { noCrossing } from "../app/cheque-maths/crossing-options.ts";
import { storedNumber } from "./chequebook-model.ts";

export const chequeStatuses = ["Issued", "Received", "Delivered", "Honored", "Dishonored", "Canceled"] as const;
export type ChequeStatus = (typeof chequeStatuses)[number];

// Stored records may hold any text; anything but one of the six reads as "Issued".
export function normalizeChequeStatus(status: unknown): ChequeStatus {
  return chequeStatuses.find((each) => each === status) ?? "Issued";
}

export interface PaymentDetailRow extends PaymentDetail {
  clientId: string;
}

// A general cheque as stored: the host keeps what the entry page sent, so every member
// but the id may be missing or of another type on records that other clients wrote.
export interface StoredGeneralCheque {
  id: string;
  chequebookId: string;
  chequeNumber?: number | null;
  voucherNo?: string | null;
  bank: Bank;
  template: ChequeTemplate;
  payeeId?: string | null;
  payee?: string;
  payeeName?: string;
  crossing?: string;
  amount?: string;
  memo?: string;
  issueDate?: string;
  chequeDate?: string;
  status?: string;
  paymentDetails?: PaymentDetail[];
  createdAt?: string;
  updatedAt?: string;
}

let rowCounter = 0;

export function newPaymentDetailRow(): PaymentDetailRow {
  rowCounter += 1;
  return { clientId: `payment-detail-${rowCounter}`, id: "", docNo: "", date: "", refNo: "", description: "", amount: "" };
}

export function isEmptyRow(row: PaymentDetail): boolean {
  return [row.docNo, row.date, row.refNo, row.description, row.amount].every((text) => text.trim() === "");
}

// The rows that are saved, sent to the voucher and counted, in row order.
export function paymentDetailsOf(rows: readonly PaymentDetailRow[]): PaymentDetail[] {
  return rows
    .filter((row) => !isEmptyRow(row))
    .map(({ clientId, id, docNo, date, refNo, description, amount }) => ({
      id: id || clientId,
      docNo,
      date,
      refNo,
      description,
      amount,
    }));
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

export function rowsFromDetails(details: unknown): PaymentDetailRow[] {
  const list = Array.isArray(details) ? details.filter((detail) => typeof detail === "object" && detail !== null) : [];
  if (list.length === 0) return [newPaymentDetailRow()];
  return list.map((detail: Record<string, unknown>) => {
    const id = textOf(detail.id);
    return {
      clientId: id || newPaymentDetailRow().clientId,
      id,
      docNo: textOf(detail.docNo),
      date: textOf(detail.date),
      refNo: textOf(detail.refNo),
      description: textOf(detail.description),
      amount: textOf(detail.amount),
    };
  });
}

// Imported details replace every row, each as a new row; no details leave one empty row.
export function rowsFromImport(details: readonly Omit<PaymentDetail, "id">[]): PaymentDetailRow[] {
  if (details.length === 0) return [newPaymentDetailRow()];
  return details.map(({ docNo, date, refNo, description, amount }) => ({ ...newPaymentDetailRow(), docNo, date, refNo, description, amount }));
}

export function totalOf(rows: readonly PaymentDetail[], decimalPlaces: number): string {
  return formatMinorUnits(sumAmounts(rows.map((row) => row.amount), decimalPlaces), decimalPlaces);
}

// Cheque numbers.

export interface NumberRange {
  start: number;
  end: number;
}

type RangeSource = { startingChequeNumber?: unknown; endingChequeNumber?: unknown };

// The chequebook's own numbers, else (a chequebook made from a saved cheque carries none)
// those of the listed chequebook with its id; none when either is not a whole number or
// the end is below the start.
export function chequeNumberRange(own: RangeSource, listed: RangeSource | undefined): NumberRange | null {
  const pick = (key: keyof RangeSource) => storedNumber(own[key]) ?? storedNumber(listed?.[key]);
  const start = pick("startingChequeNumber");
  const end = pick("endingChequeNumber");
  if (start === null || end === null || !Number.isSafeInteger(start) || !Number.isSafeInteger(end) || end < start) {
    return null;
  }
  return { start, end };
}

// The numbers taken by the chequebook's other cheques: the record being edited keeps its own.
export function usedChequeNumbers(cheques: readonly Pick<StoredGeneralCheque, "id" | "chequeNumber">[], savedId: string | null): Set<number> {
  const used = new Set<number>();
  for (const cheque of cheques) {
    if (savedId !== null && cheque.id === savedId) continue;
    if (Number.isInteger(cheque.chequeNumber)) used.add(cheque.chequeNumber as number);
  }
  return used;
}

// The number after the highest used one when that is free and in the range, else the
// lowest free number, else (every number used) the first.
export function suggestChequeNumber(range: NumberRange | null, used: ReadonlySet<number>): number | null {
  if (!range) return null;
  let highest: number | null = null;
  for (const number of used) {
    if (number >= range.start && number <= range.end && (highest === null || number > highest)) highest = number;
  }
  if (highest !== null && highest + 1 <= range.end && !used.has(highest + 1)) return highest + 1;
  for (let number = range.start; number <= range.end; number += 1) {
    if (!used.has(number)) return number;
  }
  return range.start;
}

// The chosen text as a cheque number, or null when empty or outside the range.
export function chosenChequeNumber(chosen: string, range: NumberRange | null): number | null {
  if (chosen.trim() === "" || !range) return null;
  const number = Number(chosen);
  return Number.isInteger(number) && number >= range.start && number <= range.end ? number : null;
}

// The entry form.

export interface ChequeForm {
  payee: string;
  payeeName: string;
  crossing: string;
  voucherNo: string;
  memo: string;
  issueDate: string;
  chequeDate: string;
  status: ChequeStatus;
  rows: PaymentDetailRow[];
  // The picked number as text, "" for "No cheque number"; null while none is picked, when a
  // new cheque stands on the suggested number (shownChequeNumber).
  chosenNumber: string | null;
  savedId: string | null;
}

export function newChequeForm(today = new Date()): ChequeForm {
  const date = formatDate(today);
  return {
    payee: "",
    payeeName: "",
    crossing: noCrossing,
    voucherNo: "",
    memo: "",
    issueDate: date,
    chequeDate: date,
    status: "Issued",
    rows: [newPaymentDetailRow()],
    chosenNumber: null,
    savedId: null,
  };
}

// A form whose number is settled: picked, or "" for "No cheque number".
export type SettledChequeForm = ChequeForm & { chosenNumber: string };

export function formFromCheque(cheque: StoredGeneralCheque): SettledChequeForm {
  return {
    payee: textOf(cheque.payee),
    payeeName: textOf(cheque.payeeName),
    crossing: textOf(cheque.crossing) || noCrossing,
    voucherNo: textOf(cheque.voucherNo),
    memo: textOf(cheque.memo),
    issueDate: textOf(cheque.issueDate),
    chequeDate: textOf(cheque.chequeDate),
    status: normalizeChequeStatus(cheque.status),
    rows: rowsFromDetails(cheque.paymentDetails),
    chosenNumber: Number.isInteger(cheque.chequeNumber) ? String(cheque.chequeNumber) : "",
    savedId: cheque.id,
  };
}

// The number the form stands on: the picked one, else the suggestion, else none.
export function shownChequeNumber(chosen: string | null, suggestion: number | null): string {
  return chosen ?? (suggestion === null ? "" : String(suggestion));
}

// The saved payee of exactly that name, letter case included.
export function matchingSavedPayee(payees: readonly Payee[], payee: string): Payee | undefined {
  const name = normalizeName(payee);
  return payees.find((each) => normalizeName(each.name) === name);
}

// The name printed on the cheque: the typed name, else the payee.
export function printedPayeeName(form: Pick<ChequeForm, "payee" | "payeeName">): string {
  return normalizeName(form.payeeName) || normalizeName(form.payee);
}

export interface SaveContext {
  chequebook: { id: string; bank: Bank };
  template: ChequeTemplate;
  payees: readonly Payee[];
  range: NumberRange | null;
}

// `form` carries the number it stands on (shownChequeNumber), never an unpicked one.
export function chequeSaveBody(form: SettledChequeForm, { chequebook, template, payees, range }: SaveContext) {
  return {
    ...(form.savedId ? { id: form.savedId } : {}),
    chequebookId: chequebook.id,
    chequeNumber: chosenChequeNumber(form.chosenNumber, range),
    voucherNo: form.voucherNo.trim(),
    bank: chequebook.bank,
    template,
    payeeId: matchingSavedPayee(payees, form.payee)?.id ?? null,
    payee: normalizeName(form.payee),
    payeeName: printedPayeeName(form),
    crossing: form.crossing,
    amount: totalOf(form.rows, template.decimalPlaces),
    memo: form.memo,
    issueDate: form.issueDate,
    chequeDate: form.chequeDate,
    status: form.status,
    paymentDetails: paymentDetailsOf(form.rows),
  };
}

// Reconciliation writes the listed record back with only its status changed, and
// without its timestamps.
export function statusChangeBody(cheque: StoredGeneralCheque, status: ChequeStatus) {
  return {
    id: cheque.id,
    chequebookId: cheque.chequebookId,
    chequeNumber: cheque.chequeNumber ?? null,
    voucherNo: cheque.voucherNo ?? null,
    bank: cheque.bank,
    template: cheque.template,
    payeeId: cheque.payeeId,
    payee: cheque.payee,
    payeeName: cheque.payeeName,
    crossing: cheque.crossing,
    amount: cheque.amount,
    memo: cheque.memo,
    issueDate: cheque.issueDate,
    chequeDate: cheque.chequeDate,
    status,
    paymentDetails: cheque.paymentDetails,
  };
}
