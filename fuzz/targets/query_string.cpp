// Query strings and path segments: the form decoder every list and query route reads, and
// the percent decoder of "/assets/{file_name}".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "private_server/server/query_string.hpp"
#include "support/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  using namespace tolvane;
  // Decoded pairs are always UTF-8: invalid sequences are replaced.
  for (const auto& [key, value] : private_server::decode_query(raw)) {
    if (support::lossy_utf8(key) != key || support::lossy_utf8(value) != value) std::abort();
  }
  const auto segment = private_server::decode_path_segment(raw);
  if (segment && support::lossy_utf8(*segment) != *segment) std::abort();
  return 0;
}
