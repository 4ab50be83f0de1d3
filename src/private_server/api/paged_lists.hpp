#pragma once

// The machinery shared by the host's paged, filtered lists: the cheque-job list and the
// general-cheque list. A list handler decodes `page`/`pageSize` with decode_page_query and
// its text filters with query_member, reads every record of its type, filters them with the
// helpers below (normalize_filter_date, contains_ignore_case, within_date_range,
// matches_search), orders them with sort_newest_first and answers take_page's records and
// `pagination` object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "private_server/api/handler.hpp"
#include "private_server/api/query_members.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// Query decoding. A key given twice, or a page number that is not a whole number from 0 to
// 4,294,967,295, refuses the request before the handler runs; other keys are ignored.

// `page` and `pageSize` as sent.
struct PageQuery {
  std::optional<uint32_t> page;
  std::optional<uint32_t> page_size;
};
Result<PageQuery> decode_page_query(const QueryPairs& pairs);

// The page to answer: page from 1 (absent or 0 gives 1), page size from 1 to 50 (absent
// gives 10).
struct PageRequest {
  uint32_t page = 1;
  uint32_t page_size = 10;
};
PageRequest page_request(const PageQuery& query);

// Newest `createdAt` first, comparing bytes; a missing or non-text createdAt sorts last.
// Stable, so equal keys keep the store's order (most recently updated first).
void sort_newest_first(std::vector<support::Json>& records);

// One page of the sorted records with its `pagination` answer object (`hasNextPage`,
// `hasPreviousPage`, `page`, `pageSize`, `total`, `totalPages`). A page past the last is
// empty; `page` is reported as requested.
struct Page {
  std::vector<support::Json> records;
  support::Json pagination;
};
Page take_page(std::vector<support::Json> records, PageRequest request);

// Filters. Record members are read as text: anything else counts as the empty text.

// A filter bound as "YYYY-MM-DD": trimmed text that is 10 bytes with "-" at bytes 4 and 7
// is taken as it is, "DD/MM/YYYY" is turned around; anything else gives none.
std::optional<std::string> normalize_filter_date(std::string_view text);

// Whether `term` occurs in `value` after full Unicode lower-casing of both; an empty term
// is found everywhere.
bool contains_ignore_case(std::string_view value, std::string_view term);

// Whether the record's date under `key` lies within the inclusive bounds ("YYYY-MM-DD").
// Without bounds every record passes; with one, a date that does not normalise fails.
bool within_date_range(const support::Json& record, std::string_view key, const std::optional<std::string>& from,
                       const std::optional<std::string>& to);

// Whether a general cheque mentions `term` (non-empty, trimmed) in its payee, payeeName,
// memo, amount, status, voucherNo, bank name, template name, or the docNo, refNo or
// description of one of its paymentDetails.
bool matches_search(const support::Json& record, std::string_view term);

// The text of record[outer][key] ("bank" → "name"), the empty text when any level is
// missing or not text.
std::string nested_field_str(const support::Json& record, std::string_view outer, std::string_view key);

}  // namespace tolvane::private_server
