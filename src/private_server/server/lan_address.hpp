#pragma once

#include <optional>
#include <string>

namespace tolvane::private_server {

// The IPv4 address this computer would send from towards the network, found by connecting
// a UDP socket to a documentation address (nothing is sent). None when there is no route
// or the address is a loopback one.
std::optional<std::string> outbound_lan_address();

}  // namespace tolvane::private_server
