#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/payees: every payee, most recently updated first.
TextResult list_payees(const ApiState& state, const Headers& headers);

// POST /api/app/payees: stores the body as a new payee. Duplicate names are allowed here;
// the directory page refuses them before it sends.
HandlerResult create_payee(const ApiState& state, support::Json body);

// PUT /api/app/payees: replaces the payee `payeeId` whole. Answers {"payee": null} and
// stores nothing when another payee already has the name.
HandlerResult update_payee(const ApiState& state, support::Json body);

// DELETE /api/app/payees: removes the payee `payeeId`; an unknown id succeeds too.
HandlerResult delete_payee(const ApiState& state, support::Json body);

}  // namespace tolvane::private_server
