#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>

#include "support/result.hpp"

namespace tolvane::private_server {

struct Migration {
  int64_t version;
  const char* name;
  // Carries its own transaction and writes its own schema_migrations row.
  const char* script;
};

extern const std::array<Migration, 3> migrations;

// Runs every migration newer than the stored version, then insists on the current version.
Status migrate(sqlite3* connection);

// The highest applied migration, 0 when none.
Result<int64_t> schema_version_with(sqlite3* connection);

inline constexpr const char* schema_version_sql = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
// Steps a prepared schema_version_sql.
Result<int64_t> read_schema_version(sqlite3* connection, sqlite3_stmt* statement);

}  // namespace tolvane::private_server
