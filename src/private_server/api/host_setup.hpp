#pragma once

#include <string_view>

#include "private_server/server/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// Whether a connection's peer address (as text) is this machine: IPv4 127.0.0.0/8, IPv6
// ::1, or an IPv4 loopback address carried in IPv6 as ::ffff:127.x.x.x.
bool is_local_machine_peer(std::string_view peer_ip);

// The body of POST /api/private/activate: stores the workspace profile and imports the
// catalog banks and templates that the body carries, all in one transaction.
HandlerResult set_up_host(const ApiState& state, support::Json body);

// The route's handler: refuses peers other than this machine before any work is queued.
Handler set_up_host_handler();

}  // namespace tolvane::private_server
