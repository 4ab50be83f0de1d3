#pragma once

#include <string>
#include <string_view>

namespace tolvane::private_server {

// UTF-8 text after the full Unicode lower-case mapping, the same in every locale (so "İ"
// becomes "i̇" and "ΣΑΣ" becomes "σας"). Payee names and list searches compare this way.
std::string unicode_lower(std::string_view text);

}  // namespace tolvane::private_server
