#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::private_server {

// True for the shell's own origins and for the host's loopback origin on `port`.
bool is_allowed_origin(std::string_view origin, uint16_t port);

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Headers the CORS layer puts on an ordinary answer, or on the answer to a preflight.
HeaderFields cors_headers(std::optional<std::string_view> origin, uint16_t port);
HeaderFields preflight_headers(std::optional<std::string_view> origin, uint16_t port);

}  // namespace tolvane::private_server
