#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "private_server/database/database.hpp"
#include "private_server/database/stored_records.hpp"

namespace tolvane::private_server {

inline constexpr std::string_view poisoned_lock_message = "The private database lock was poisoned.";

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Probes on the probe connection, one at a time. `round` is odd while one runs; requests that
// arrive meanwhile take its outcome rather than queue for their own (probes side by side
// only queue inside SQLite, on the lock of the WAL index).
struct ProbeRounds {
  std::atomic<uint64_t> round = 0;
  std::mutex outcome_lock;
  // The latest probe's version or error text; none when it could not answer without waiting.
  std::optional<Result<int64_t>> outcome;
};

struct SharedConnection {
  OwnedConnection connection;
  std::mutex lock;
  // Set for good when an operation ends abnormally while holding the lock: the
  // connection may be left mid-transaction, so nothing may use it afterwards.
  std::atomic<bool> broken = false;
  // Statements prepared once, by SQL text; finalized before the connection closes.
  std::map<std::string, Statement, std::less<>> statements;
  // The live records of each kind already read, most recently updated first, kept current
  // by this connection's own writes. Dropped whenever another connection commits.
  struct KindView {
    std::shared_ptr<const StoredList> list;
    // The keeper the records were read for, and its table.
    const ListKeeper* keeper = nullptr;
    std::shared_ptr<KeptTable> table;
  };
  std::map<std::string, KindView, std::less<>> views;
  int64_t views_data_version = -1;
  // A further connection to the same file for the health probe alone: WAL lets it answer
  // beside the main one, so probes neither queue behind other work nor wait on its lock.
  std::unique_ptr<SharedConnection> probe;
  ProbeRounds probe_rounds;
};

// A statement prepared once per connection; cleared and reset when the use ends, so it
// never holds a read transaction open between operations.
struct StatementUse {
  sqlite3_stmt* raw = nullptr;
  explicit StatementUse(sqlite3_stmt* statement) : raw(statement) {}
  StatementUse(StatementUse&& other) noexcept : raw(std::exchange(other.raw, nullptr)) {}
  StatementUse& operator=(StatementUse&&) = delete;
  ~StatementUse() {
    if (!raw) return;
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
  }
  sqlite3_stmt* get() const { return raw; }
};

// The statement for `sql`, prepared on the first use; call while holding the lock.
Result<StatementUse> cached_statement(SharedConnection& shared, std::string_view sql);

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
// `work` takes the raw connection, or the SharedConnection when it needs its statements.
template <class Work>
auto with_connection(const std::shared_ptr<SharedConnection>& shared, Work&& work) {
  using Outcome = typename std::conditional_t<std::is_invocable_v<Work, SharedConnection&>,
                                              std::invoke_result<Work, SharedConnection&>,
                                              std::invoke_result<Work, sqlite3*>>::type;
  if (!shared) return Outcome(fail("The private database is not open."));
  std::lock_guard guard(shared->lock);
  if (shared->broken) return Outcome(fail(std::string(poisoned_lock_message)));
  try {
    if constexpr (std::is_invocable_v<Work, SharedConnection&>) return work(*shared);
    else return work(shared->connection.get());
  } catch (const std::exception& error) {
    shared->broken = true;
    return Outcome(fail(std::string("Private database operation ended abnormally: ") + error.what()));
  } catch (...) {
    shared->broken = true;
    return Outcome(fail("Private database operation ended abnormally."));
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
