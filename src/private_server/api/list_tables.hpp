#pragma once

// Filter fields of a whole list laid out side by side, so a filtered page walks one array
// and one text instead of a heap object per record.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "private_server/api/paged_lists.hpp"

namespace tolvane::private_server {

// Where one text lies in a table's text.
struct TextSpan {
  size_t begin = 0;
  size_t size = 0;
};

// Appends `piece` to `text` and gives its place.
inline TextSpan append_text(std::string& text, std::string_view piece) {
  const TextSpan span{text.size(), piece.size()};
  text += piece;
  return span;
}

// Whether `term` occurs within the span; an empty term occurs everywhere.
inline bool span_contains(const std::string& text, TextSpan span, std::string_view term) {
  if (term.empty()) return true;
  return memmem(text.data() + span.begin, span.size, term.data(), term.size()) != nullptr;
}

// Whether a lowered search term occurs in one of a record's search texts, given their
// joined text's place in the table.
inline bool search_in(const std::string& text, TextSpan joined, const SearchTexts& texts, std::string_view term) {
  if (term.empty()) return true;
  // A match holds no NUL byte, so it lies inside one of the joined texts.
  if (term.find('\0') == std::string_view::npos) return span_contains(text, joined, term);
  return search_finds(texts, term);
}

// Positions of a list's records (their fields aligned with them), newest createdAt first.
template <class Fields>
std::vector<size_t> newest_first_order(const std::vector<std::shared_ptr<const Fields>>& fields) {
  std::vector<size_t> order(fields.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  sort_newest_first(order, [&](size_t i) -> const std::string& { return fields[i]->created_at; });
  return order;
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

  uint32_t add(const std::string& text) { return ids.emplace(text, static_cast<uint32_t>(ids.size())).first->second; }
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
