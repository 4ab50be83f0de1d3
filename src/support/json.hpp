#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tolvane::support {

// Objects keep their keys in ascending byte order: what the Private host writes.
using Json = nlohmann::json;
// Objects keep their declared order: native command results and the health answer.
using OrderedJson = nlohmann::ordered_json;

inline constexpr int max_json_depth = 128;

std::string to_compact_json(const Json& value);
std::string to_compact_json(const OrderedJson& value);

// Parses JSON text, refusing nesting deeper than max_json_depth so no input can exhaust the stack.
Result<Json> parse_json(std::string_view text);

// Whether text that parse_json accepted is already what to_compact_json writes for its value,
// so writing it again can be skipped. Answers no whenever it cannot be sure: for fractions and
// exponents, \u escapes, escaped keys and integers of more than 18 digits.
bool written_as_compact_json(std::string_view text);

}  // namespace tolvane::support
