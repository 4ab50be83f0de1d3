#pragma once

#include "private_server/api/handler.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/banks: every bank, catalog and user alike, most recently updated first,
// with logo URLs pointing at the address this caller used.
TextResult list_banks(const ApiState& state, const Headers& headers);

// POST /api/app/banks: stores a new user bank.
HandlerResult create_bank(const ApiState& state, support::Json body);

// PUT /api/app/banks: changes a user bank's name, description and logo; catalog banks are
// read-only.
HandlerResult update_bank(const ApiState& state, support::Json body);

// DELETE /api/app/banks: removes the bank with its templates and their overrides, after the
// office's safety password when it has templates.
HandlerResult delete_bank(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                          const Headers& headers, support::Json body);

}  // namespace tolvane::private_server
