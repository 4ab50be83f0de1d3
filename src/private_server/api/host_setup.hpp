#pragma once

#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The body of POST /api/private/activate: stores the workspace profile and imports the
// catalog banks and templates that the body carries, all in one transaction.
HandlerResult set_up_host(const ApiState& state, support::Json body);

// The route's handler: refuses peers other than this machine before any work is queued.
Handler set_up_host_handler();

}  // namespace tolvane::private_server
