#pragma once

#include "private_server/api/template_queries.hpp"
#include "private_server/api/handler.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/cheque-templates?bankId=: the bank's templates, most recently updated first,
// with image URLs pointing at the address this caller used.
HandlerResult list_templates(const ApiState& state, const Headers& headers, BankQuery query);

// POST and PUT /api/app/cheque-templates: stores a template under its bank, after the
// office's safety password.
HandlerResult save_template(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                            const Headers& headers, support::Json body);

// DELETE /api/app/cheque-templates: removes a template and its override, after the office's
// safety password.
HandlerResult delete_template(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                              const Headers& headers, support::Json body);

}  // namespace tolvane::private_server
