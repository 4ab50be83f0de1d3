// Decodes a request's raw query string into pairs.
#include "private_server/server/query_string.hpp"

#include "support/text.hpp"

namespace tolvane::private_server {

// Cuts the text at each '&' before decoding anything, so an escaped %26 or %3D stays inside its
// name or value. Order and duplicates are kept: "a=1&&a=x=y" gives (a, 1) and (a, x=y), and a
// piece without '=' gets an empty value.
QueryPairs decode_query(std::string_view raw) {
  QueryPairs pairs;
  while (!raw.empty()) {
    const size_t end = raw.find('&');
    const std::string_view piece = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view{} : raw.substr(end + 1);
    if (piece.empty()) continue;
    const size_t equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
    pairs.emplace_back(support::lossy_utf8(support::percent_decode(name, true)), support::lossy_utf8(support::percent_decode(value, true)));
  }
  return pairs;
}

Result<std::string> decode_path_segment(std::string_view raw) {
  std::string decoded = support::percent_decode(raw, false);
  // Replacing invalid bytes changes the text, so a difference means bad UTF-8: %FF fails, %C3%A9
  // passes.
  if (support::lossy_utf8(decoded) != decoded) return fail("Invalid URL: the path segment is not valid UTF-8");
  return decoded;
}

}  // namespace tolvane::private_server
