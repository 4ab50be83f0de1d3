// Reads a handler's query members from the decoded pairs, refusing duplicates.
#include "private_server/api/query_members.hpp"

#include <utility>

namespace tolvane::private_server {

// Scans the pairs for one key without stopping at the first match, so a repeat is noticed wherever
// it stands, even with an equal value; required_query_member builds on this and turns absence into
// an error.
Result<std::optional<std::string>> query_member(const QueryPairs& pairs, std::string_view name) {
  std::optional<std::string> value;
  for (const auto& [key, text] : pairs) {
    if (key != name) continue;
    if (value) return fail("duplicate field `" + std::string(name) + "`");
    value = text;
  }
  return value;
}

Result<std::string> required_query_member(const QueryPairs& pairs, std::string_view name) {
  auto value = query_member(pairs, name);
  if (!value) return fail(value.error());
  // A key with an empty value counts as present.
  if (!*value) return fail("missing field `" + std::string(name) + "`");
  return std::move(**value);
}

}  // namespace tolvane::private_server
