#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The address used in asset URLs when the request's Host cannot be trusted as one.
inline constexpr std::string_view fallback_host_address = "127.0.0.1:3584";

// A file name of the assets folder: ASCII letters, digits, "-" and "." only, never "..".
bool is_safe_asset_key(std::string_view key);

// The Host the caller used when it can be trusted as an address, else the fallback.
std::string asset_host_address(const Headers& headers);

// What follows the first "/assets/" of a URL; none when the URL has no such part.
std::optional<std::string_view> asset_key_in_url(std::string_view url);

// "http://" + the Host the caller used (or the fallback) + "/assets/" + key.
std::string request_asset_url(const Headers& headers, std::string_view key);

// Re-points every logoUrl, imageUrl, companyLogoUrl and originalImageUrl that names a file
// of the assets folder at the host address this caller used, at any depth of the value.
void rewrite_asset_urls(support::Json& value, const Headers& headers);

}  // namespace tolvane::private_server
