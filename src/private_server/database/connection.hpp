#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "private_server/database/database.hpp"

namespace tolvane::private_server {

inline constexpr std::string_view poisoned_lock_message = "The private database lock was poisoned.";

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct SharedConnection {
  OwnedConnection connection;
  std::mutex lock;
  // Set for good when an operation ends abnormally while holding the lock: the
  // connection may be left mid-transaction, so nothing may use it afterwards.
  bool broken = false;
};

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string sqlite_error(sqlite3* connection);

// Runs SQL text that may hold several statements.
Status execute_batch(sqlite3* connection, const char* sql);

Result<Statement> prepare(sqlite3* connection, std::string_view sql);

// Binds ?index to text; an empty view binds the empty text, never NULL.
Status bind_text(sqlite3* connection, sqlite3_stmt* statement, int index, std::string_view text);
Status bind_optional_text(sqlite3* connection, sqlite3_stmt* statement, int index,
                          std::optional<std::string_view> text);
Status bind_int64(sqlite3* connection, sqlite3_stmt* statement, int index, int64_t value);

// Steps a statement that yields no rows.
Status step_done(sqlite3* connection, sqlite3_stmt* statement);

// Steps once: true when a row is ready, false when the statement has finished.
Result<bool> step_row(sqlite3* connection, sqlite3_stmt* statement);

// Reads a column that must hold text; any other storage class is an error, not a conversion.
Result<std::string> text_column(sqlite3_stmt* statement, int index);

// Runs `work` on the connection while holding the lock. An exception escaping `work`
// marks the lock broken and becomes an error text, so none leaves the storage module.
template <class Work>
std::invoke_result_t<Work, sqlite3*> with_connection(const std::shared_ptr<SharedConnection>& shared, Work&& work) {
  if (!shared) return fail("The private database is not open.");
  std::lock_guard guard(shared->lock);
  if (shared->broken) return fail(std::string(poisoned_lock_message));
  try {
    return work(shared->connection.get());
  } catch (const std::exception& error) {
    shared->broken = true;
    return fail(std::string("Private database operation ended abnormally: ") + error.what());
  } catch (...) {
    shared->broken = true;
    return fail("Private database operation ended abnormally.");
  }
}

// Runs `steps` between "BEGIN DEFERRED" and "COMMIT"; when anything fails the
// transaction is rolled back and the first error text answered.
template <class Steps>
Status in_transaction(sqlite3* connection, Steps&& steps) {
  Status outcome = execute_batch(connection, "BEGIN DEFERRED");
  if (outcome) outcome = steps();
  if (outcome) outcome = execute_batch(connection, "COMMIT");
  if (!outcome && !sqlite3_get_autocommit(connection)) {
    (void)execute_batch(connection, "ROLLBACK");  // the first error is the one to report
  }
  return outcome;
}

}  // namespace tolvane::private_server
