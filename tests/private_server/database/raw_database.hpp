#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::testing {

// A second, plain connection to a database file: sets up earlier schemas and
// inspects the columns the store never hands out.
struct RawDatabase {
  sqlite3* handle = nullptr;

  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(handle);
    sqlite3_busy_timeout(handle, 5000);
  }
  ~RawDatabase() { sqlite3_close(handle); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "");
    }
    sqlite3_free(message);
  }

  // The first column of the first row as text; none when no row or NULL.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
    } else if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return value;
  }

  int64_t integer(const std::string& sql) {
    const auto value = text(sql);
    if (!value) {
      ADD_FAILURE() << "no value for " << sql;
      return -1;
    }
    return std::stoll(*value);
  }
};

}  // namespace tolvane::testing
