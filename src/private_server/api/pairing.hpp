#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// POST /api/private/pair: registers a workstation that presents the host's pairing code
// and answers its copy of the workspace profile, without the safety-password verifier.
HandlerResult pair_workstation(const ApiState& state, const Headers& headers, support::Json body);

}  // namespace tolvane::private_server
