#pragma once

// Kept tables of the paged, filtered lists: one row per record, newest createdAt first, with
// the filter fields each record's payload gave when it was read or written. A write moves
// one row, so the next page costs what a page costs.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "private_server/api/paged_lists.hpp"
#include "private_server/database/stored_records.hpp"

namespace tolvane::private_server {

// Where one text lies in a record's joined text.
struct TextSpan {
  uint32_t begin = 0;
  uint32_t size = 0;
};

// Lowered texts joined by NUL bytes, and where each lies.
struct JoinedTexts {
  std::string text;
  std::vector<TextSpan> spans;
};

inline JoinedTexts joined_texts(SearchTexts lowered) {
  JoinedTexts joined{std::move(lowered.joined), {}};
  joined.text.shrink_to_fit();
  uint32_t begin = 0;
  for (const auto& text : lowered.lowered) {
    joined.spans.push_back(TextSpan{begin, static_cast<uint32_t>(text.size())});
    begin += static_cast<uint32_t>(text.size()) + 1;
  }
  return joined;
}

inline std::string_view span_text(std::string_view text, TextSpan span) { return text.substr(span.begin, span.size); }

// Whether `term` occurs within the span of `text`; an empty term occurs everywhere.
inline bool span_contains(const char* text, TextSpan span, std::string_view term) {
  if (term.empty()) return true;
  return memmem(text + span.begin, span.size, term.data(), term.size()) != nullptr;
}

// Whether a lowered search term occurs in one of a record's search texts, given their joined
// text; `lowered_texts` gives them one by one, for the rare term that holds a NUL byte.
template <class LoweredTexts>
bool search_in(std::string_view joined, std::string_view term, LoweredTexts&& lowered_texts) {
  if (term.empty()) return true;
  // A match holds no NUL byte, so it lies inside one of the joined texts.
  if (term.find('\0') == std::string_view::npos) {
    return memmem(joined.data(), joined.size(), term.data(), term.size()) != nullptr;
  }
  return search_finds(lowered_texts(), term);
}

// Whether a record comes before another in a list: newest createdAt first, then the store's
// order (most recently updated first, equal times in row order).
inline bool listed_before(std::string_view created_at, const StoredRecord& record, std::string_view other_created_at,
                          const StoredRecord& other) {
  if (created_at != other_created_at) return created_at > other_created_at;
  if (record.updated_at != other.updated_at) return record.updated_at > other.updated_at;
  return record.row_id < other.row_id;
}

// The rows of a list's records that have fields, in list order. `Row` holds `record`, the
// record's `fields` and whatever `make_row(record, fields)` adds; `Fields` has `created_at()`.
template <class Row, class Fields, class MakeRow>
std::vector<Row> rows_in_order(const StoredList& list, MakeRow&& make_row) {
  std::vector<Row> rows;
  rows.reserve(list.records.size());
  for (const auto& record : list.records) {
    if (record->fields) rows.push_back(make_row(record, static_cast<const Fields*>(record->fields.get())));
  }
  // The store's order already breaks ties, so a stable sort by createdAt gives the list order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.fields->created_at() > b.fields->created_at(); });
  return rows;
}

// Where a record's row is, or would go, in rows kept in list order.
template <class Row>
size_t row_position(const std::vector<Row>& rows, const StoredRecord& record, std::string_view created_at) {
  const auto at = std::partition_point(rows.begin(), rows.end(), [&](const Row& row) {
    return listed_before(row.fields->created_at(), *row.record, created_at, record);
  });
  return static_cast<size_t>(at - rows.begin());
}

// Moves the rows for one write: the previous row out, the new one in at its place.
template <class Row, class Fields, class MakeRow>
void apply_change(std::vector<Row>& rows, const RecordChange& change, MakeRow&& make_row) {
  if (change.removed && change.removed->fields) {
    const auto& fields = *static_cast<const Fields*>(change.removed->fields.get());
    const size_t at = row_position(rows, *change.removed, fields.created_at());
    if (at < rows.size() && rows[at].record == change.removed) rows.erase(rows.begin() + static_cast<ptrdiff_t>(at));
  }
  if (change.added && change.added->fields) {
    const auto* fields = static_cast<const Fields*>(change.added->fields.get());
    const size_t at = row_position(rows, *change.added, fields->created_at());
    rows.insert(rows.begin() + static_cast<ptrdiff_t>(at), make_row(change.added, fields));
  }
}

// The records of the rows `keeps` holds for that fall on the requested page, and how many
// rows it holds for. The records outlive the table's read lock, as a write may drop them.
struct KeptPage {
  std::vector<std::shared_ptr<const StoredRecord>> records;
  size_t total = 0;
};

template <class Row, class Keeps>
KeptPage kept_page(const std::vector<Row>& rows, PageRequest request, Keeps&& keeps) {
  KeptPage page;
  const PageSpan span = page_span(request);
  for (const Row& row : rows) {
    if (!keeps(row)) continue;
    if (span.holds(page.total)) page.records.push_back(row.record);
    ++page.total;
  }
  return page;
}

// A normalised "YYYY-MM-DD" date (always ten bytes), or none.
struct DateKey {
  bool known = false;
  std::array<char, 10> bytes{};
};

inline DateKey date_key(const std::optional<std::string>& date) {
  DateKey key;
  if (!date || date->size() != key.bytes.size()) return key;
  key.known = true;
  std::memcpy(key.bytes.data(), date->data(), key.bytes.size());
  return key;
}

// Inclusive bounds, compared byte for byte as texts are; without bounds every date passes,
// with one an unknown date fails.
inline bool key_within(const DateKey& date, const std::optional<std::string>& from,
                       const std::optional<std::string>& to) {
  if (!from && !to) return true;
  if (!date.known) return false;
  const std::string_view value(date.bytes.data(), date.bytes.size());
  if (from && value < *from) return false;
  if (to && value > *to) return false;
  return true;
}

// Small numbers for texts compared whole (chequebook ids, statuses, bank ids).
struct TextIds {
  static constexpr uint32_t none = UINT32_MAX;  // a text no record has

  uint32_t add(std::string_view text) {
    return ids.emplace(std::string(text), static_cast<uint32_t>(ids.size())).first->second;
  }
  uint32_t find(const std::string& text) const {
    const auto found = ids.find(text);
    return found == ids.end() ? none : found->second;
  }
  // The id a whole-text filter asks for; none while the filter is unset (empty).
  std::optional<uint32_t> wanted(const std::string& text) const {
    return text.empty() ? std::nullopt : std::optional<uint32_t>(find(text));
  }

 private:
  std::unordered_map<std::string, uint32_t> ids;
};

}  // namespace tolvane::private_server
