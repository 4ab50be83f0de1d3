#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// A query key may appear at most once; a second one refuses the request with
// "duplicate field `<name>`". Other keys are ignored.

// The one value of `name`, none when the query lacks it.
Result<std::optional<std::string>> query_member(const QueryPairs& pairs, std::string_view name);

// The one value of `name`; "missing field `<name>`" when the query lacks it.
Result<std::string> required_query_member(const QueryPairs& pairs, std::string_view name);

}  // namespace tolvane::private_server
