// The saved payment voucher: a copy of a job's voucher details and cheques at the time it
// was saved, with no link back to the job.
import type { DecimalPlaces } from "./money.ts";
import type { VoucherDetails } from "./voucher-model.ts";

export type VoucherChequeRow = {
  number: number;
  date: string;
  amount: string;
  payee: string;
  remarks: string;
};

/** What the voucher dialog sends; the host adds `id`, `createdAt` and `updatedAt`. */
// A type alias, so the record passes as a plain JSON body.
export type PaymentVoucherValues = Pick<VoucherDetails, keyof VoucherDetails> & {
  templateId: string;
  templateName: string;
  bankLabel: string;
  currencyCode: string;
  decimalPlaces: DecimalPlaces;
  totalAmount: string;
  chequeCount: number;
  cheques: VoucherChequeRow[];
};

export type PaymentVoucher = PaymentVoucherValues & {
  id: string;
  createdAt: string;
  updatedAt: string;
};

export const paymentVouchersKey = ["payment-vouchers"] as const;

export interface PaymentVouchersAnswer {
  jobs: PaymentVoucher[];
}

/** A newly saved voucher goes to the front of the cached list, once. */
export function withSavedVoucher(
  cached: PaymentVouchersAnswer | undefined,
  saved: PaymentVoucher,
): PaymentVouchersAnswer {
  const jobs = Array.isArray(cached?.jobs) ? cached.jobs : [];
  if (jobs.some((voucher) => voucher.id === saved.id)) return { ...cached, jobs };
  return { ...cached, jobs: [saved, ...jobs] };
}
