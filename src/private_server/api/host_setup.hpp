#pragma once

#include <optional>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The body of POST /api/private/activate: stores the workspace profile and imports the
// catalog banks and templates that the body carries, all in one transaction.
HandlerResult set_up_host(const ApiState& state, support::Json body);

// Whether a Host header value names this machine by a loopback name (127.0.0.1, [::1] or
// localhost), with or without a port.
bool names_loopback(std::optional<std::string_view> host);

// The route's handler: before its body is read, refuses peers other than this machine and
// requests whose Host does not name it by a loopback name.
Handler set_up_host_handler();

}  // namespace tolvane::private_server
