#include "private_server/server/query_string.hpp"

#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += (plus_is_space && c == '+') ? ' ' : c;
  }
  return out;
}

}  // namespace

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
    pairs.emplace_back(support::lossy_utf8(percent_decode(name, true)), support::lossy_utf8(percent_decode(value, true)));
  }
  return pairs;
}

Result<std::string> decode_path_segment(std::string_view raw) {
  std::string decoded = percent_decode(raw, false);
  if (support::lossy_utf8(decoded) != decoded) return fail("Invalid URL: the path segment is not valid UTF-8");
  return decoded;
}

}  // namespace tolvane::private_server
