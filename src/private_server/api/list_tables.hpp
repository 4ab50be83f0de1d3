#pragma once

// Kept tables of the paged, filtered lists: one row per record, newest createdAt first, with
// the filter fields each record's payload gave when it was read or written, their texts in
// one block. A write moves one row, so the next page costs what a page costs.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "private_server/api/paged_lists.hpp"
#include "private_server/api/text_search.hpp"
#include "private_server/database/stored_records.hpp"

namespace tolvane::private_server {

// Where one text lies within a row's text.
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
  uint32_t begin = 0;
  for (const auto& text : lowered.lowered) {
    joined.spans.push_back(TextSpan{begin, static_cast<uint32_t>(text.size())});
    begin += static_cast<uint32_t>(text.size()) + 1;
  }
  return joined;
}

// Adds `text` at the end of a row's text; where it lies.
inline TextSpan append_span(std::string& row_text, std::string_view text) {
  const TextSpan span{static_cast<uint32_t>(row_text.size()), static_cast<uint32_t>(text.size())};
  row_text += text;
  return span;
}

// Where a row's text lies in its table's block.
struct RowText {
  uint64_t at = 0;
  uint32_t size = 0;
};

// Makes room for `more` elements past the end, growing by an eighth rather than doubling:
// a table's block and rows are most of the memory it keeps, so the first write after a
// build must not double them.
template <class Container>
void make_room(Container& container, size_t more) {
  if (container.size() + more > container.capacity()) {
    container.reserve(container.size() + more + container.size() / 8);
  }
}

// The texts of a table's rows side by side in one block, laid out in row order, so a filtered
// scan reads memory front to back rather than one heap block per record. A write adds its
// row's text at the end and leaves the text of the row it replaces as waste; once the waste
// passes a quarter of the block, the block is laid out again in row order.
struct TextBlock {
  std::vector<char> bytes;  // a vector, as it reserves what it is asked for (a string doubles)
  size_t waste = 0;

  const char* data(RowText text) const { return bytes.data() + text.at; }
  std::string_view view(RowText text, TextSpan span) const { return {data(text) + span.begin, span.size}; }
  RowText add(std::string_view text) {
    make_room(bytes, text.size());
    const RowText added{bytes.size(), static_cast<uint32_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return added;
  }
};

// Whether `term` occurs within the span of a row's text (one short text: a scan for the
// term's first byte does well); an empty term occurs everywhere.
inline bool span_contains(const char* row_text, TextSpan span, std::string_view term) {
  return std::string_view(row_text + span.begin, span.size).find(term) != std::string_view::npos;
}

// Whether a lowered search term occurs in one of a record's search texts, given their joined
// text; `lowered_texts` gives them one by one, for the rare term that holds a NUL byte.
template <class LoweredTexts>
bool search_in(std::string_view joined, std::string_view term, LoweredTexts&& lowered_texts) {
  if (term.empty()) return true;
  // A match holds no NUL byte, so it lies inside one of the joined texts.
  if (term.find('\0') == std::string_view::npos) return text_contains(joined, term);
  return search_finds(lowered_texts(), term);
}

// What a keeper reads of one payload: the row it makes, but for its record and where its text
// lies, and that text. The row's spans lie within the text; `created` is its createdAt.
template <class Row>
struct RowDraft {
  Row row;
  std::string text;
};

// A kept list: one row per readable record, newest createdAt first (equal times in the
// store's order). `Row` has `record` (the shared record), `text` (a RowText) and `created`
// (a TextSpan within its text).
template <class Row>
struct RowTable {
  std::vector<Row> rows;
  TextBlock texts;

  std::string_view created_at(const Row& row) const { return texts.view(row.text, row.created); }
};

// Whether a record comes before another in a list: newest createdAt first, then the store's
// order (most recently updated first, equal times in row order).
inline bool listed_before(std::string_view created_at, const StoredRecord& record, std::string_view other_created_at,
                          const StoredRecord& other) {
  if (created_at != other_created_at) return created_at > other_created_at;
  if (record.updated_at != other.updated_at) return record.updated_at > other.updated_at;
  return record.row_id < other.row_id;
}

// Fills a new table from a list and what its keeper read of each record (`fields[i]` for
// `list.records[i]`, a RowDraft<Row>; none for a record that could not be read).
// `number(row)` gives the row the table's numbers for its whole-text fields, once its text
// is in the block.
template <class Row, class Number>
void build_rows(RowTable<Row>& table, const StoredList& list, const std::vector<std::shared_ptr<const void>>& fields,
                Number&& number) {
  std::vector<std::pair<const RowDraft<Row>*, size_t>> drafts;
  drafts.reserve(list.records.size());
  size_t text_bytes = 0;
  for (size_t i = 0; i < list.records.size(); ++i) {
    if (!fields[i]) continue;
    const auto* draft = static_cast<const RowDraft<Row>*>(fields[i].get());
    drafts.emplace_back(draft, i);
    text_bytes += draft->text.size();
  }
  const auto created_at = [](const RowDraft<Row>& draft) {
    return std::string_view(draft.text).substr(draft.row.created.begin, draft.row.created.size);
  };
  // The store's order already breaks ties, so a stable sort by createdAt gives the list order.
  std::stable_sort(drafts.begin(), drafts.end(),
                   [&](const auto& a, const auto& b) { return created_at(*a.first) > created_at(*b.first); });
  table.rows.reserve(drafts.size());
  table.texts.bytes.reserve(text_bytes);
  for (const auto& [draft, i] : drafts) {
    Row& row = table.rows.emplace_back(draft->row);
    row.record = list.records[i];
    row.text = table.texts.add(draft->text);
    number(row);
  }
}

// Where a record's row is, or would go, in a table.
template <class Row>
size_t row_position(const RowTable<Row>& table, const StoredRecord& record, std::string_view created_at) {
  const auto at = std::partition_point(table.rows.begin(), table.rows.end(), [&](const Row& row) {
    return listed_before(table.created_at(row), *row.record, created_at, record);
  });
  return static_cast<size_t>(at - table.rows.begin());
}

// Lays the block out again in row order.
template <class Row>
void compact_texts(RowTable<Row>& table) {
  TextBlock compacted;
  compacted.bytes.reserve(table.texts.bytes.size() - table.texts.waste);
  for (Row& row : table.rows) {
    row.text = compacted.add(std::string_view(table.texts.data(row.text), row.text.size));
  }
  table.texts = std::move(compacted);
}

// Moves the rows for one write: the previous row out, the new one in at its place
// (`change.added_fields` is the new row's RowDraft<Row>).
template <class Row, class Number>
void apply_change(RowTable<Row>& table, const RecordChange& change, Number&& number) {
  if (change.removed) {
    const auto found = std::find_if(table.rows.begin(), table.rows.end(),
                                    [&](const Row& row) { return row.record == change.removed; });
    if (found != table.rows.end()) {
      table.texts.waste += found->text.size;
      table.rows.erase(found);
    }
  }
  if (change.added && change.added_fields) {
    const auto& draft = *static_cast<const RowDraft<Row>*>(change.added_fields.get());
    const std::string_view created_at = std::string_view(draft.text).substr(draft.row.created.begin, draft.row.created.size);
    const size_t at = row_position(table, *change.added, created_at);
    make_room(table.rows, 1);
    Row& row = *table.rows.insert(table.rows.begin() + static_cast<ptrdiff_t>(at), draft.row);
    row.record = change.added;
    row.text = table.texts.add(draft.text);
    number(row);
  }
  if (table.texts.waste > table.texts.bytes.size() / 4) compact_texts(table);
}

// The records of the rows `keeps` holds for that fall on the requested page, and how many
// rows it holds for. The records outlive the table's read lock, as a write may drop them.
struct KeptPage {
  std::vector<std::shared_ptr<const StoredRecord>> records;
  size_t total = 0;
};

template <class Row, class Keeps>
KeptPage kept_page(const RowTable<Row>& table, PageRequest request, Keeps&& keeps) {
  KeptPage page;
  const PageSpan span = page_span(request);
  for (const Row& row : table.rows) {
    if (!keeps(row, table.texts.data(row.text))) continue;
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
    if (const auto found = ids.find(text); found != ids.end()) return found->second;
    return ids.emplace(std::string(text), static_cast<uint32_t>(ids.size())).first->second;
  }
  uint32_t find(std::string_view text) const {
    const auto found = ids.find(text);
    return found == ids.end() ? none : found->second;
  }
  // The id a whole-text filter asks for; none while the filter is unset (empty).
  std::optional<uint32_t> wanted(const std::string& text) const {
    return text.empty() ? std::nullopt : std::optional<uint32_t>(find(text));
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids;
};

}  // namespace tolvane::private_server
