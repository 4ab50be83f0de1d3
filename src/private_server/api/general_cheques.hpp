#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// POST and PUT /api/app/general-cheques: stores the body whole under its chequebook.
HandlerResult save_general_cheque(const ApiState& state, support::Json body);

// DELETE /api/app/general-cheques: removes the cheque `generalChequeId`; an unknown id succeeds too.
HandlerResult delete_general_cheque(const ApiState& state, support::Json body);

}  // namespace tolvane::private_server
