#pragma once

// The machinery shared by the host's paged, filtered lists: the cheque-job list and the
// general-cheque list. A list handler decodes `page`/`pageSize` with decode_page_query and
// its text filters with query_member, reads every record of its type, filters them with the
// helpers below (normalize_filter_date, contains_ignore_case, within_date_range,
// matches_search), orders them with sort_newest_first and answers the records of page_slice with its
// `pagination` object.

#include <algorithm>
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

// Orders records newest `createdAt` first, comparing bytes; a missing or non-text createdAt
// (given as the empty text) sorts last. Stable, so equal keys keep the store's order (most
// recently updated first).
template <class Record>
void sort_newest_first(std::vector<Record>& records, const auto& created_at_of) {
  std::stable_sort(records.begin(), records.end(),
                   [&](const Record& a, const Record& b) { return created_at_of(a) > created_at_of(b); });
}

// The positions of one page of `total` sorted records with its `pagination` answer object
// (`hasNextPage`, `hasPreviousPage`, `page`, `pageSize`, `total`, `totalPages`). A page
// past the last is empty; `page` is reported as requested.
struct PageSlice {
  size_t begin = 0;
  size_t end = 0;
  support::Json pagination;
};
PageSlice page_slice(size_t total, PageRequest request);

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
// The same for a date already normalised (none: it did not normalise).
bool date_within(const std::optional<std::string>& date, const std::optional<std::string>& from,
                 const std::optional<std::string>& to);

// The texts of a general cheque that a search looks in, in order: payee, payeeName, memo,
// amount, status, voucherNo, bank name, template name, then the docNo, refNo and
// description of each of its paymentDetails.
std::vector<std::string> cheque_search_texts(const support::Json& record);

// Whether a general cheque mentions `term` (non-empty, trimmed) in one of its search texts.
bool matches_search(const support::Json& record, std::string_view term);

// The texts a search looks in, lowered once: each alone, and all joined by NUL bytes so one
// scan answers for every text a term without NUL bytes can be found in.
struct SearchTexts {
  std::vector<std::string> lowered;
  std::string joined;
};
SearchTexts lowered_search_texts(const std::vector<std::string>& texts);

// Whether a lowered term occurs in one of the texts.
bool search_finds(const SearchTexts& texts, std::string_view lowered_term);

// The text of record[outer][key] ("bank" → "name"), the empty text when any level is
// missing or not text.
std::string nested_field_str(const support::Json& record, std::string_view outer, std::string_view key);

}  // namespace tolvane::private_server
