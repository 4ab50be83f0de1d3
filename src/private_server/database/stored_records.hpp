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

  // Values worked out from the text on first use and kept (filter fields, answer texts
  // for one host address), by name. A few names only: beyond them nothing is kept.
  template <class T, class Make>
  std::shared_ptr<const T> remembered(std::string_view name, Make&& make) const {
    {
      std::lock_guard guard(memo_lock);
      for (const auto& [key, value] : memo) {
        if (key == name) return std::static_pointer_cast<const T>(value);
      }
    }
    auto made = std::make_shared<const T>(make());
    std::lock_guard guard(memo_lock);
    if (memo.size() < max_remembered) memo.emplace_back(std::string(name), made);
    return made;
  }

 private:
  static constexpr size_t max_remembered = 6;
  mutable std::mutex memo_lock;
  mutable std::vector<std::pair<std::string, std::shared_ptr<const void>>> memo;
};

// Records of one kind, most recently updated first (equal times in row order).
using StoredRecords = std::vector<std::shared_ptr<const StoredRecord>>;

}  // namespace tolvane::private_server
