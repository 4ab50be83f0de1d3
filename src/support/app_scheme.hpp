#pragma once

#include <string_view>

namespace tolvane::support {

// The URI scheme under which the window serves the embedded front end; the Private host
// admits pages of this scheme as its own origins.
inline constexpr std::string_view app_scheme = "tolvane";

}  // namespace tolvane::support
