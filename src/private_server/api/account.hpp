#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/validate: the caller's own record, proving the host is there and admits it.
HandlerResult validate(const ApiState& state, const Headers& headers);

// PUT /api/app/account: changes the company address and logo of the workspace profile.
// A workstation's own record takes the same change and is what it gets back.
Handler update_account_handler();

}  // namespace tolvane::private_server
