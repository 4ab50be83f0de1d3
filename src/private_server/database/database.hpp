#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "private_server/database/stored_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

inline constexpr std::string_view database_file_name = "tolvane-private.sqlite3";
inline constexpr int64_t current_schema_version = 3;

// A stored record's payload, parsed once and shared by every list that holds the record
// until the record is written again: read-only for every holder (copy to change it).
using SharedJson = std::shared_ptr<const support::Json>;

// The one SQLite connection and the lock that serialises every statement on it.
struct SharedConnection;

// One record stored inside the host set-up transaction.
struct ResourceWrite {
  std::string resource_type;
  std::string id;
  std::optional<std::string> parent_id;
  support::Json payload;
};

// The Private host's storage. Copies share one connection and one lock; the
// connection closes when the last copy goes. Every method answers a value or an
// English error text, and holds the lock only for its own statements.
struct Database {
  std::shared_ptr<SharedConnection> shared;

  // Creates the data folder with `assets`, `backups` and `logs` (owner-only, 0700, also
  // when they exist), opens the database file inside it (0600, as its journal files) and
  // migrates the schema to the current version.
  static Result<Database> initialize(const std::filesystem::path& data_dir);

  // Proves the connection answers; the schema version.
  Result<int64_t> health_check() const;
  // The same on a connection of its own, waiting at most a moment, so it may run where
  // waiting is not allowed; a request that finds another's probe running takes its outcome.
  // None when that probe does not end within the moment, the database is busy or the lock
  // is broken.
  std::optional<Result<int64_t>> try_health_check() const;

  // Records of the eleven resource types, keyed by type and id.
  Result<std::optional<support::Json>> get_resource(std::string_view resource_type, std::string_view id) const;
  // Most recently updated first; with a parent, only that parent's records.
  Result<std::vector<SharedJson>> list_resources(std::string_view resource_type,
                                                 std::optional<std::string_view> parent_id = std::nullopt) const;
  // The same records as stored texts, without parsing them; fails where list_resources does.
  Result<std::shared_ptr<const StoredList>> stored_resources(
      std::string_view resource_type, std::optional<std::string_view> parent_id = std::nullopt) const;
  // The kind's table kept by `keeper` (one keeper per kind), built as the kind is read and
  // updated in place by every later write; fails where stored_resources does.
  Result<std::shared_ptr<const KeptTable>> kept_table(std::string_view resource_type, const ListKeeper& keeper) const;
  Status upsert_resource(std::string_view resource_type, std::string_view id,
                         std::optional<std::string_view> parent_id, const support::Json& payload) const;
  Status delete_resource(std::string_view resource_type, std::string_view id) const;
  // Removes the bank, its templates and their overrides in one transaction.
  Status delete_bank_cascade(std::string_view bank_id) const;
  // Removes the template and its override in one transaction.
  Status delete_template_cascade(std::string_view template_id) const;

  // The single workspace profile of this host; none until the first save.
  Result<std::optional<support::Json>> load_workspace_profile() const;
  Status save_workspace_profile(const support::Json& profile) const;
  // Stores the profile and every write in one transaction: all or nothing.
  Status apply_host_setup(const support::Json& profile, const std::vector<ResourceWrite>& writes) const;
};

// Refuses any text that is not one of the eleven resource types.
Status check_resource_type(std::string_view resource_type);

}  // namespace tolvane::private_server
