#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The current UTC time as RFC 3339 with "+00:00" and a 3, 6 or 9 digit fraction when non-zero.
std::string now_iso();

// The member's text, unchanged, when it is a string with something other than white space;
// otherwise 400 "<key> is required.".
ApiResult<std::string> string_field(const support::Json& value, std::string_view key);

// The member's text when it is a string; the empty text otherwise. Never fails.
std::string field_str(const support::Json& value, std::string_view key);

// Gives a stored record its identity and times: keeps a non-blank id (else a new UUID),
// keeps any createdAt member (else now), always sets updatedAt to now, and sets `source`
// when one is given. 400 "A JSON object is required." when the value is not an object.
ApiResult<support::Json> with_resource_defaults(support::Json value, std::string_view id_key,
                                                std::optional<std::string_view> source = std::nullopt);

// The usual delete road, after the write gate: the body's `id_member` names the record
// (400 "<id_member> is required." without it); an unknown id succeeds too.
HandlerResult delete_named_record(const ApiState& state, const support::Json& body, std::string_view id_member,
                                  std::string_view resource_type);

}  // namespace tolvane::private_server
