#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::private_server {

// Values worked out once from immutable stored data and kept, by name (filter fields,
// answer texts for one caller address). A few names only: beyond them nothing is kept.
struct Memo {
  template <class T, class Make>
  std::shared_ptr<const T> remembered(std::string_view name, Make&& make) const {
    {
      std::lock_guard guard(lock);
      for (const auto& [key, value] : values) {
        if (key == name) return std::static_pointer_cast<const T>(value);
      }
    }
    auto made = std::make_shared<const T>(make());
    std::lock_guard guard(lock);
    if (values.size() < max_values) values.emplace_back(std::string(name), made);
    return made;
  }

 private:
  static constexpr size_t max_values = 6;
  mutable std::mutex lock;
  mutable std::vector<std::pair<std::string, std::shared_ptr<const void>>> values;
};

// One live row of private_resources as the store holds it in memory. Immutable once made
// (a write makes a new one), so what is worked out from its text never goes stale.
struct StoredRecord {
  std::string id;
  std::optional<std::string> parent_id;
  int64_t updated_at = 0;
  int64_t row_id = 0;
  // The payload as compact, key-sorted JSON: exactly what parsing and writing it gives.
  std::string text;
  // Why the row cannot be read: a column that is not text (reported before any JSON
  // error, as a list reads every row before it parses one), or text that is not JSON.
  std::string column_error;
  std::string json_error;
  Memo memo;
};

// Records of one kind (or of one parent), most recently updated first (equal times in row
// order). Immutable once made: a write makes a new list, so its memo never goes stale.
struct StoredList {
  std::vector<std::shared_ptr<const StoredRecord>> records;
  // What reading the list answers instead of it: the first column error, else the first
  // JSON error (a list reads every row before it parses one); empty when all rows read.
  std::string error;
  Memo memo;
};

// Sets `error` from the records.
inline void note_first_error(StoredList& list) {
  list.error.clear();
  for (const auto& record : list.records) {
    if (!record->column_error.empty()) {
      list.error = record->column_error;
      return;
    }
  }
  for (const auto& record : list.records) {
    if (!record->json_error.empty()) {
      list.error = record->json_error;
      return;
    }
  }
}

}  // namespace tolvane::private_server
