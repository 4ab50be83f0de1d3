#pragma once

#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// Form-style decoding of a raw query string: pairs split on '&' and the first '=', '+' as a
// space, percent escapes decoded (a malformed escape is kept as written), invalid UTF-8
// replaced. Never fails; the handler's decoder judges the values.
QueryPairs decode_query(std::string_view raw);

// Percent-decodes one path segment; the decoded bytes must be UTF-8.
Result<std::string> decode_path_segment(std::string_view raw);

}  // namespace tolvane::private_server
