// Multipart upload bodies. The first line is the request's Content-Type value, the rest the
// body; every part's content must lie inside the body.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "private_server/api/multipart_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  using namespace tolvane::private_server;
  const auto boundary = multipart_boundary(input.substr(0, line_end));
  if (!boundary) return 0;
  const std::string_view body = input.substr(line_end + 1);
  const auto parts = parse_multipart_form(body, *boundary);
  if (!parts) return 0;
  for (const auto& part : *parts) {
    if (part.content.data() < body.data() || part.content.data() + part.content.size() > body.data() + body.size()) {
      std::abort();
    }
  }
  return 0;
}
