#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::shell {

// One front-end file: its key ("/" and its path below the built front end) and its
// bytes as one brotli stream. Files with identical contents share one stream.
struct EmbeddedAsset {
  std::string_view key;
  std::span<const unsigned char> brotli_stream;
};

struct ServedAsset {
  std::string key;
  std::string mime_type;
  std::string bytes;
};

// The table generated from the built front end when the program is built.
std::span<const EmbeddedAsset> embedded_asset_table();

// Finds the file for a request path with the application's fallbacks, so every path of the
// application origin that matches no file shows the page. Touches only the table.
std::optional<ServedAsset> lookup_asset(std::span<const EmbeddedAsset> table, std::string_view request_path);

std::string mime_type_for_key(std::string_view key);

}  // namespace tolvane::shell
