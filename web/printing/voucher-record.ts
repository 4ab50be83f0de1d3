// The saved payment vouchers' list in the query cache: a newly saved voucher goes to its
// front once.
import type { PaymentVoucher } from "../jobs/cheque-job-record.ts";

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
