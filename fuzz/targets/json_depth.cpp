// JSON bodies: the depth guard and the parser behind every JSON request body and stored
// payload. A value that parses writes out and parses back to itself, and text taken as
// already written that way is exactly what writing it gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = tolvane::support::parse_json(text);
  if (!parsed) return 0;
  const std::string written = tolvane::support::to_compact_json(*parsed);
  auto again = tolvane::support::parse_json(written);
  if (!again || *again != *parsed || tolvane::support::to_compact_json(*again) != written) std::abort();
  if (tolvane::support::written_as_compact_json(text) && text != written) std::abort();
  if (!tolvane::support::written_as_compact_json(written) && written.find_first_of(".eE\\") == std::string::npos &&
      written.size() < 19) {
    std::abort();  // short written text without the forms taken on no trust must be recognised
  }
  return 0;
}
