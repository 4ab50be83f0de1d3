#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The one way every route checks the safety password: while the office has one, the guess
// takes its place in the wrong-password counts (device, peer address, whole host) before it
// is checked, and is refused with 429 while any of them holds guesses off. Otherwise as
// `authorize_template_mutation`.
ApiResult<void> guard_safety_password(const ApiState& state, const PeerAddress& peer, const Headers& headers,
                                      const support::Json& profile, support::Json& body);

}  // namespace tolvane::private_server
