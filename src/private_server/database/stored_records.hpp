#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "support/json.hpp"

namespace tolvane::private_server {

// Values worked out once from immutable stored data and kept, by name and type (filter
// fields, answer texts for one caller address): a name asked for with another type is
// another value, never the first one read as the wrong type. Each value is worked out by
// one caller while the others asking for it wait, so a burst of first requests makes it
// once and keeps it. A few values only: beyond them values are made for the caller and
// not kept.
struct Memo {
  template <class T, class Make>
  std::shared_ptr<const T> remembered(std::string_view name, Make&& make) const {
    Entry* entry = entry_for(name, typeid(T));
    if (!entry) return std::make_shared<const T>(make());
    // Only this entry's lock is held while making, so making may remember other names.
    std::lock_guard making(entry->making);
    if (!entry->value) entry->value = std::make_shared<const T>(make());
    return std::static_pointer_cast<const T>(entry->value);
  }

 private:
  struct Entry {
    Entry(std::string_view key, std::type_index value_type) : name(key), type(value_type) {}
    std::string name;
    std::type_index type;  // of the value, so the cast in `remembered` is always to its own type
    std::mutex making;
    std::shared_ptr<const void> value;
  };

  // The entry for `name` and `type`, added when there is room; none when there is not.
  Entry* entry_for(std::string_view name, std::type_index type) const {
    std::lock_guard guard(lock);
    for (Entry& entry : entries) {
      if (entry.name == name && entry.type == type) return &entry;
    }
    if (entries.size() == max_values) return nullptr;
    return &entries.emplace_back(name, type);
  }

  static constexpr size_t max_values = 6;
  mutable std::mutex lock;
  // Nodes stay where they are while the list grows, so entries can be used outside `lock`.
  mutable std::list<Entry> entries;
};

// One live row of private_resources as the store holds it in memory. Immutable once made
// (a write makes a new one), so what is worked out from its text (the parsed payload, answer
// texts) never goes stale.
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

namespace tolvane::private_server {

// What one write did to a kind's live records.
struct RecordChange {
  std::shared_ptr<const StoredRecord> removed;  // the record's previous row, when it had one
  std::shared_ptr<const StoredRecord> added;    // the new row; none after a delete
  std::shared_ptr<const void> added_fields;     // what the keeper read of the new row's payload
};

// How a list handler keeps a table over every record of a kind: each payload's fields are
// read from the value parsed or written anyway, the table is built from the list as it is
// read (`fields[i]` for `list.records[i]`, none for a record that could not be read) and each
// later write changes it in place. Plain functions, safe to call from any thread; the fields'
// type is the keeper's.
struct ListKeeper {
  std::shared_ptr<const void> (*read_fields)(const support::Json& payload);
  std::shared_ptr<void> (*build)(const StoredList& list, const std::vector<std::shared_ptr<const void>>& fields);
  void (*apply)(void* table, const RecordChange& change);
};

// A kept table. Pages read it under a shared lock; a write changes it under the exclusive one,
// so a page sees it either before or after that write, never midway.
struct KeptTable {
  mutable std::shared_mutex lock;
  std::shared_ptr<void> value;
};

}  // namespace tolvane::private_server
