#pragma once

// What the host's two paged, filtered lists (cheque jobs and general cheques) share: the
// page query and the page it asks for, the `pagination` answer, and the texts and dates a
// record is filtered on. The filtering itself runs over the kept tables of list_tables.hpp.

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

// The positions within the sorted, filtered records that one page takes, known before the total.
struct PageSpan {
  uint64_t begin = 0;
  uint64_t end = 0;
  bool holds(uint64_t position) const { return position >= begin && position < end; }
};
PageSpan page_span(PageRequest request);

// The `pagination` answer object of a page of `total` sorted records (`hasNextPage`,
// `hasPreviousPage`, `page`, `pageSize`, `total`, `totalPages`). A page past the last is
// empty; `page` is reported as requested.
support::Json pagination(size_t total, PageRequest request);

// What records are filtered on. Record members are read as text: anything else counts as
// the empty text.

// A filter bound as "YYYY-MM-DD": trimmed text that is 10 bytes with "-" at bytes 4 and 7
// is taken as it is, "DD/MM/YYYY" is turned around; anything else gives none.
std::optional<std::string> normalize_filter_date(std::string_view text);

// The texts of a general cheque that a search looks in, in order: payee, payeeName, memo,
// amount, status, voucherNo, bank name, template name, then the docNo, refNo and
// description of each of its paymentDetails.
std::vector<std::string> cheque_search_texts(const support::Json& record);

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
