// A saved payment voucher, its total, and the saved vouchers' list in the query cache (a
// newly saved voucher goes to its front once). The job editor and the voucher pages both
// import it from here.
import { formatMinorUnits, sumAmounts, type DecimalPlaces } from "../app/cheque-maths/money.ts";
import type { GeneratedCheque } from "../app/cheque-maths/schedules.ts";

/** The details a payment voucher carries beside its cheques, as the job, its spreadsheet and the voucher hold them. */
export type VoucherDetails = {
  voucherNo: string;
  customer: string;
  unit: string;
  contactNo: string;
  propertyRef: string;
  memo: string;
};

/** A saved payment voucher: the A4 summary of a job's cheques, with no link back to the job. */
export interface PaymentVoucher extends VoucherDetails {
  id?: string;
  templateId: string;
  templateName: string;
  bankLabel: string;
  currencyCode: string;
  decimalPlaces: DecimalPlaces;
  totalAmount: string;
  chequeCount: number;
  cheques: { number: number; date: string; amount: string; payee: string; remarks: string }[];
  createdAt?: string;
  updatedAt?: string;
}

/** The sum of the cheque amounts that parse, added in minor units, with exactly D decimals. */
export function voucherTotalAmount(cheques: readonly Pick<GeneratedCheque, "amount">[], decimalPlaces: DecimalPlaces): string {
  return formatMinorUnits(sumAmounts(cheques.map((cheque) => cheque.amount), decimalPlaces), decimalPlaces);
}

export interface PaymentVouchersAnswer {
  jobs: PaymentVoucher[];
}

export function withSavedVoucher(
  cached: PaymentVouchersAnswer | undefined,
  saved: PaymentVoucher,
): PaymentVouchersAnswer {
  const jobs = Array.isArray(cached?.jobs) ? cached.jobs : [];
  if (jobs.some((voucher) => voucher.id === saved.id)) return { ...cached, jobs };
  return { ...cached, jobs: [saved, ...jobs] };
}
