// Asset names: the file name segment of "/assets/{file_name}" and the key of an asset URL
// must never pass as a safe key while naming anything outside the assets folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "private_server/api/asset_urls.hpp"
#include "private_server/server/query_string.hpp"

namespace {

void check(std::string_view key) {
  if (!tolvane::private_server::is_safe_asset_key(key)) return;
  if (key.empty() || key.find("..") != std::string_view::npos || key.find('/') != std::string_view::npos) std::abort();
  for (const char c : key) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '.';
    if (!allowed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  using namespace tolvane::private_server;
  if (auto segment = decode_path_segment(raw)) check(*segment);
  if (auto key = asset_key_in_url(raw)) check(*key);
  return 0;
}
