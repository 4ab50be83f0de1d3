// Paging, and the texts and dates records are filtered on, shared by the host's paged lists.
#include "private_server/api/paged_lists.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "private_server/api/unicode_case.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Turns a list request's query into a bounded page and its pagination answer, and prepares the
// texts and dates that records are filtered on. Page numbers are decoded strictly first, then
// defaulted and clamped, and the span and totals are computed from the clamped request. For
// searching, a record's texts are collected in a fixed order, lowered once and joined, so that a
// search term, lowered by the caller, can be looked up in a single scan.
constexpr uint32_t default_page_size = 10;
constexpr uint32_t max_page_size = 50;

Result<std::optional<uint32_t>> query_whole_number(const QueryPairs& pairs, std::string_view name) {
  auto text = query_member(pairs, name);
  if (!text) return fail(text.error());
  // An absent member is a success without a value, which leaves the default to page_request.
  if (!*text) return std::optional<uint32_t>();
  const std::string& digits = **text;
  const std::string refusal = "`" + std::string(name) + "` must be a whole number from 0 to 4294967295";
  // Without this check "page=" would pass the digit loop untouched and count as 0.
  if (digits.empty()) return fail(refusal);
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return fail(refusal);
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so `value` stays far below the 64-bit limit however long the text
    // is. "4294967296" is refused at its tenth digit, while leading zeros are harmless: "007"
    // gives 7.
    if (value > UINT32_MAX) return fail(refusal);
  }
  return std::optional<uint32_t>(static_cast<uint32_t>(value));
}

// Splits at every "/".
std::vector<std::string_view> slash_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t slash; (slash = text.find('/', start)) != std::string_view::npos; start = slash + 1) {
    parts.push_back(text.substr(start, slash - start));
  }
  // The rest after the last slash is added even when empty, so there is one part more than there
  // are slashes: "a//" gives "a" and two empty parts.
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

Result<PageQuery> decode_page_query(const QueryPairs& pairs) {
  auto page = query_whole_number(pairs, "page");
  if (!page) return fail(page.error());
  auto page_size = query_whole_number(pairs, "pageSize");
  if (!page_size) return fail(page_size.error());
  return PageQuery{*page, *page_size};
}

PageRequest page_request(const PageQuery& query) {
  // Keeping both numbers at 1 or more is what lets page_span subtract 1 from the page and
  // pagination divide by the page size. A requested size of 0 becomes 1, and 200 becomes 50.
  return PageRequest{std::max<uint32_t>(query.page.value_or(1), 1),
                     std::clamp<uint32_t>(query.page_size.value_or(default_page_size), 1, max_page_size)};
}

PageSpan page_span(PageRequest request) {
  // 64 bits hold the largest offset, so a page past the last is empty rather than wrapped.
  const uint64_t offset = (uint64_t{request.page} - 1) * request.page_size;
  // The end is exclusive: page 3 of size 10 takes positions 20 to 29.
  return PageSpan{offset, offset + request.page_size};
}

support::Json pagination(size_t total, PageRequest request) {
  // Rounds up: 21 records at 10 a page give (21 + 9) / 10 = 3 pages. No records give 0, so there
  // is no next page, though totalPages is still reported as 1.
  const uint64_t pages = (uint64_t{total} + request.page_size - 1) / request.page_size;
  return {{"hasNextPage", request.page < pages},
          {"hasPreviousPage", request.page > 1},
          {"page", request.page},
          {"pageSize", request.page_size},
          {"total", total},
          {"totalPages", std::max<uint64_t>(pages, 1)}};
}

std::optional<std::string> normalize_filter_date(std::string_view text) {
  const std::string_view trimmed = support::trim_unicode_whitespace(text);
  if (trimmed.size() == 10 && trimmed[4] == '-' && trimmed[7] == '-') return std::string(trimmed);
  const auto parts = slash_parts(trimmed);
  // The exact part sizes guarantee a ten-byte result, the length date_key needs, with the year
  // first so that comparing bytes compares dates. "05/03/2024" becomes "2024-03-05", while
  // "5/3/2024" gives none.
  if (parts.size() == 3 && parts[0].size() == 2 && parts[1].size() == 2 && parts[2].size() == 4) {
    return std::string(parts[2]) + "-" + std::string(parts[1]) + "-" + std::string(parts[0]);
  }
  return std::nullopt;
}

std::vector<std::string> cheque_search_texts(const support::Json& record) {
  std::vector<std::string> texts;
  for (const std::string_view member : {"payee", "payeeName", "memo", "amount", "status", "voucherNo"}) {
    // A missing member still adds its empty text, so the first eight texts keep their positions in
    // every record.
    texts.push_back(field_str(record, member));
  }
  texts.push_back(nested_field_str(record, "bank", "name"));
  texts.push_back(nested_field_str(record, "template", "name"));
  if (!record.is_object()) return texts;
  const auto details = record.find("paymentDetails");
  if (details == record.end() || !details->is_array()) return texts;
  for (const auto& detail : *details) {
    for (const std::string_view member : {"docNo", "refNo", "description"}) texts.push_back(field_str(detail, member));
  }
  return texts;
}

SearchTexts lowered_search_texts(const std::vector<std::string>& texts) {
  SearchTexts lowered;
  for (const auto& text : texts) {
    lowered.lowered.push_back(unicode_lower(text));
    // The text was pushed just above, so a size over 1 means it is not the first: "Ab" and "C"
    // join as "ab", NUL, "c". joined_texts counts on exactly one separator byte between
    // neighbours.
    if (lowered.lowered.size() > 1) lowered.joined += '\0';
    lowered.joined += lowered.lowered.back();
  }
  return lowered;
}

bool search_finds(const SearchTexts& texts, std::string_view lowered_term) {
  if (lowered_term.find('\0') == std::string_view::npos) {
    // A match holds no NUL byte, so it lies inside one of the joined texts.
    return memmem(texts.joined.data(), texts.joined.size(), lowered_term.data(), lowered_term.size()) != nullptr;
  }
  // A term holding NUL could match across a separator in the joined text, as "b", NUL, "c" would
  // in "ab", NUL, "c", so each text is searched alone.
  for (const auto& text : texts.lowered) {
    if (text.find(lowered_term) != std::string::npos) return true;
  }
  return false;
}

std::string nested_field_str(const support::Json& record, std::string_view outer, std::string_view key) {
  if (!record.is_object()) return {};
  const auto inner = record.find(outer);
  // The inner value is passed on whatever its type, leaving field_str to give the empty text when
  // it has no such member.
  return inner == record.end() ? std::string() : field_str(*inner, key);
}

}  // namespace tolvane::private_server
