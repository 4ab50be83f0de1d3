#pragma once

// The list filters written plainly, one record at a time on its parsed payload: the
// reference that the kept tables' filtering (private_server/api/list_tables.hpp) is
// checked against.

#include <optional>
#include <string>
#include <string_view>

#include "private_server/api/paged_lists.hpp"
#include "private_server/api/records.hpp"
#include "private_server/api/unicode_case.hpp"
#include "support/json.hpp"

namespace tolvane::testing {

// Whether `term` occurs in `value` after full Unicode lower-casing of both; an empty term
// is found everywhere.
inline bool contains_ignore_case(std::string_view value, std::string_view term) {
  if (term.empty()) return true;
  return private_server::unicode_lower(value).find(private_server::unicode_lower(term)) != std::string::npos;
}

// Whether the record's date under `key` lies within the inclusive bounds ("YYYY-MM-DD").
// Without bounds every record passes; with one, a date that does not normalise fails.
inline bool within_date_range(const support::Json& record, std::string_view key,
                              const std::optional<std::string>& from, const std::optional<std::string>& to) {
  if (!from && !to) return true;
  const auto date = private_server::normalize_filter_date(private_server::field_str(record, key));
  if (!date) return false;
  if (from && *date < *from) return false;
  if (to && *date > *to) return false;
  return true;
}

// Whether a general cheque mentions `term` (non-empty, trimmed) in one of its search texts.
inline bool matches_search(const support::Json& record, std::string_view term) {
  for (const auto& text : private_server::cheque_search_texts(record)) {
    if (contains_ignore_case(text, term)) return true;
  }
  return false;
}

}  // namespace tolvane::testing
