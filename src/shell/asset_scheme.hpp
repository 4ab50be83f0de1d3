#pragma once

#include <span>
#include <string_view>

#include "shell/embedded_assets.hpp"
#include "support/app_scheme.hpp"

struct _WebKitWebContext;

namespace tolvane::shell {

// The app's own pages live under "tolvane://localhost".
using support::app_scheme;
inline constexpr std::string_view app_host = "localhost";

// True for an address of the app's own pages ("tolvane://localhost/...").
bool is_app_url(std::string_view url);

// Serves every "tolvane://localhost/..." request from the embedded assets, decompressed,
// with its Content-Type. The scheme is CORS-enabled but not secure, so the page may still
// call http:// hosts on the LAN. The table must outlive the context.
void register_asset_scheme(_WebKitWebContext* context, std::span<const EmbeddedAsset> assets);

}  // namespace tolvane::shell
