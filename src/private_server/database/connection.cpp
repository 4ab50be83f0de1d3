// SQLite connections and statements: preparing, binding, stepping and reading columns.
#include "private_server/database/connection.hpp"

namespace tolvane::private_server {

// Wraps the SQLite C calls so that failures come back as results carrying SQLite's own message. A
// statement is made by prepare for a single owner, or by cached_statement for reuse on a shared
// connection; it is then bound, stepped, and its columns read while it stands on a row. The
// message belongs to the connection and is replaced by later calls, so it is copied into a string
// right after the failing call.
std::string sqlite_error(sqlite3* connection) { return sqlite3_errmsg(connection); }

Status execute_batch(sqlite3* connection, const char* sql) {
  char* message = nullptr;
  // Runs the statements one after another and stops at the first that fails. Earlier ones keep
  // their effect unless the SQL or the caller has opened a transaction.
  if (sqlite3_exec(connection, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string text = message ? message : sqlite_error(connection);
  // The message is SQLite's memory and may be freed only after it was copied; freeing null does
  // nothing.
  sqlite3_free(message);
  return fail(std::move(text));
}

Result<Statement> prepare(sqlite3* connection, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return fail(sqlite_error(connection));
  }
  return Statement(raw);
}

Result<StatementUse> cached_statement(SharedConnection& shared, std::string_view sql) {
  auto found = shared.statements.find(sql);
  if (found == shared.statements.end()) {
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, so it avoids
    // using up its small lookaside memory.
    if (sqlite3_prepare_v3(shared.connection.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return fail(sqlite_error(shared.connection.get()));
    }
    // The key is an owned copy of the SQL, as the caller's view may not outlive this call. Only
    // statements that prepared successfully are kept, so a failed one is tried again next time.
    found = shared.statements.emplace(std::string(sql), Statement(raw)).first;
  }
  // The use only borrows the statement; the cache in the shared connection keeps ownership.
  return StatementUse(found->second.get());
}

namespace {

Status bind_result(sqlite3* connection, int code) {
  if (code == SQLITE_OK) return {};
  return fail(sqlite_error(connection));
}

}  // namespace

Status bind_text(sqlite3* connection, sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLite binds NULL for a null pointer, and an empty view may carry one.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before the
  // statement is stepped.
  return bind_result(connection,
                     sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status bind_optional_text(sqlite3* connection, sqlite3_stmt* statement, int index,
                          std::optional<std::string_view> text) {
  if (!text) return bind_result(connection, sqlite3_bind_null(statement, index));
  return bind_text(connection, statement, index, *text);
}

Status bind_int64(sqlite3* connection, sqlite3_stmt* statement, int index, int64_t value) {
  return bind_result(connection, sqlite3_bind_int64(statement, index, value));
}

Status step_done(sqlite3* connection, sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  // For statements that return no rows: a row counts as a failure here, just like an error.
  if (code == SQLITE_DONE) return {};
  return fail(sqlite_error(connection));
}

Result<bool> step_row(sqlite3* connection, sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  if (code == SQLITE_ROW) return true;
  // The end of the rows is a plain false, so callers can tell it from a failed step.
  if (code == SQLITE_DONE) return false;
  return fail(sqlite_error(connection));
}

namespace {

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_BLOB: return "Blob";
    case SQLITE_NULL: return "Null";
    default: return "Text";
  }
}

}  // namespace

Result<std::string> text_column(sqlite3_stmt* statement, int index) {
  // The type must be read before the text, because sqlite3_column_text may convert the value,
  // after which the reported type is undefined.
  const int type = sqlite3_column_type(statement, index);
  if (type != SQLITE_TEXT) {
    // Other types are refused, not converted: a NULL in column 2 named body gives "Invalid column
    // type Null at index: 2, name: body".
    return fail(std::string("Invalid column type ") + storage_class_name(type) + " at index: " +
                std::to_string(index) + ", name: " + sqlite3_column_name(statement, index));
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  // The length is asked for after the text, as SQLite requires for a correct UTF-8 byte count, and
  // it keeps any zero bytes inside the text.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
}

}  // namespace tolvane::private_server
