#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// POST /api/app/cheque-jobs: stores the body as a cheque job. A non-blank text `jobId`
// names the job it replaces and becomes its id; `jobId` itself is never stored.
HandlerResult create_cheque_job(const ApiState& state, support::Json body);

// DELETE /api/app/cheque-jobs: removes the job `jobId`; an unknown id succeeds too.
HandlerResult delete_cheque_job(const ApiState& state, support::Json body);

// POST /api/app/payment-vouchers: stores the body as a payment voucher, by the same rules as
// a cheque job.
HandlerResult create_voucher(const ApiState& state, support::Json body);

// GET /api/app/payment-vouchers: every voucher, most recently updated first.
TextResult list_vouchers(const ApiState& state, const Headers& headers);

}  // namespace tolvane::private_server
