// Reads, writes and deletes stored records of each kind and keeps their lists.
#include <algorithm>
#include <array>
#include <string>

#include "private_server/database/connection.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/parallel_work.hpp"
#include "private_server/database/resource_writes.hpp"
#include "support/time.hpp"

namespace tolvane::private_server {

namespace {

// Keeps JSON records in the private_resources table, keyed by kind and id, and answers list
// requests from views held in memory beside the connection. kind_view fills a view through
// read_kind and drops the loaded views once another connection has committed. A single write goes
// to the file first and then into the loaded view through update_view; the cascades clear the
// views and delete inside one transaction. Lists and records are shared and immutable, so a reader
// keeps its snapshot while a write swaps in a new list. Only the kept table changes in place,
// under its own lock.
constexpr std::array<std::string_view, 11> resource_types = {
    "bank",       "template",       "template-override", "payee",          "cheque-job",   "payment-voucher",
    "chequebook", "general-cheque", "workstation",       "asset-metadata", "catalog-asset",
};

// The fifth value fills both times on a first insert; on a conflict created_at is not in the SET
// list and so survives. Writing over a soft-deleted row makes it live again, and a row at revision
// 3 goes to 4 and back to 'pending'.
constexpr std::string_view upsert_sql =
    "INSERT INTO private_resources (resource_type, id, parent_id, payload_json, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5) "
    "ON CONFLICT(resource_type, id) DO UPDATE SET parent_id = excluded.parent_id, "
    "payload_json = excluded.payload_json, updated_at = excluded.updated_at, "
    "deleted_at = NULL, revision = private_resources.revision + 1, sync_state = 'pending'";
constexpr std::string_view delete_sql = "DELETE FROM private_resources WHERE resource_type = ?1 AND id = ?2";

// Binds in the order of the placeholders in upsert_sql. The braced list makes each bind call
// before the loop looks at the first result, so the loop only picks the earliest failure; the step
// is not reached after one.
Status run_upsert(sqlite3* connection, sqlite3_stmt* raw, std::string_view resource_type, std::string_view id,
                  std::optional<std::string_view> parent_id, std::string_view payload_text, int64_t now) {
  for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id),
                     bind_optional_text(connection, raw, 3, parent_id), bind_text(connection, raw, 4, payload_text),
                     bind_int64(connection, raw, 5, now)}) {
    if (!bound) return bound;
  }
  return step_done(connection, raw);
}

Status run_delete(sqlite3* connection, sqlite3_stmt* raw, std::string_view resource_type, std::string_view id) {
  for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id)}) {
    if (!bound) return bound;
  }
  return step_done(connection, raw);
}

// A NULL column gives an empty string. The text is fetched before its length because
// sqlite3_column_text may convert the value, and the byte count must be that of the converted
// text.
std::string column_string(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index))) : std::string();
}

// Every live row of the kind, in list order, with each payload as the JSON writer writes it
// (written again unless it already is), so answers built from the texts equal answers built
// from parsed values.
// With a keeper, the one parse of each payload also gives its fields, and the keeper's table
// is built from them.
struct ReadKind {
  // Null records are not put here: a row that cannot be read still has its record, with the reason
  // in it, and shows up in the list's error.
  std::shared_ptr<const StoredList> list;
  std::shared_ptr<KeptTable> table;
};
// Rows are stepped on the calling thread and handed to the parsing work, then sorted, then split
// into the list and the parallel fields the keeper builds from. A bad payload does not fail the
// call; only a failing statement does.
Result<ReadKind> read_kind(SharedConnection& held, std::string_view resource_type, const ListKeeper* keeper) {
  sqlite3* connection = held.connection.get();
  // Put in list order here rather than by ORDER BY: no index gives that order, so SQLite
  // would copy every payload into a sorter before handing out the first row.
  auto statement = cached_statement(held,
                                    "SELECT rowid, id, parent_id, updated_at, payload_json FROM private_resources "
                                    "WHERE resource_type = ?1 AND deleted_at IS NULL");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  if (auto bound = bind_text(connection, raw, 1, resource_type); !bound) return fail(bound.error());
  // Each payload is parsed while the rows after it are still read.
  struct ReadRow {
    std::shared_ptr<StoredRecord> record;
    std::shared_ptr<const void> fields;
    // The text as read, freed by the reading thread once all are parsed: a parsing thread
    // freeing it would contend for the reading thread's allocator arena.
    std::string read_text;
  };
  // Works on one row alone and touches nothing shared, which lets rows be parsed side by side.
  // Failures are stored in the record instead of returned, so the first one in list order can be
  // chosen after sorting.
  const auto parse = [keeper](ReadRow& row) {
    StoredRecord& record = *row.record;
    if (!record.column_error.empty()) return;
    auto payload = support::parse_json(record.text);
    if (!payload) {
      record.json_error = payload.error();
      return;
    }
    if (!support::written_as_compact_json(record.text)) {
      // The payload is already a parsed value of its own, so the text can be replaced while it is
      // still needed for the fields below.
      row.read_text = std::exchange(record.text, support::to_compact_json(*payload));
      record.text.shrink_to_fit();  // kept for the life of the list: no room to grow
    }
    // Fields are read from the same parsed value, which is then dropped; only the text and the
    // fields stay.
    if (keeper) row.fields = keeper->read_fields(*payload);
  };
  ChunkedWork<ReadRow, decltype(parse)> parsing(parse);
  while (true) {
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    if (!*row) break;
    auto record = std::make_shared<StoredRecord>();
    record->row_id = sqlite3_column_int64(raw, 0);
    record->id = column_string(raw, 1);
    // A NULL parent stays an empty optional, distinct from a parent whose id is an empty string;
    // column_string alone would merge the two.
    if (sqlite3_column_type(raw, 2) != SQLITE_NULL) record->parent_id = column_string(raw, 2);
    record->updated_at = sqlite3_column_int64(raw, 3);
    auto text = text_column(raw, 4);
    if (text) record->text = std::move(*text);
    else record->column_error = text.error();
    // The record is complete but for what parsing adds, and it is moved away here, so this loop
    // cannot touch it while it is being parsed.
    parsing.add(ReadRow{std::move(record), nullptr, {}});
  }
  // Sorting has to wait for this, since the rows are moved about and their fields must be in place
  // by then.
  std::vector<ReadRow> rows = parsing.finish();
  // Most recently updated first, equal times in row order.
  std::sort(rows.begin(), rows.end(), [](const ReadRow& a, const ReadRow& b) {
    const StoredRecord& x = *a.record;
    const StoredRecord& y = *b.record;
    return x.updated_at != y.updated_at ? x.updated_at > y.updated_at : x.row_id < y.row_id;
  });
  std::vector<std::shared_ptr<const void>> fields;
  if (keeper) fields.reserve(rows.size());
  auto list = std::make_shared<StoredList>();
  list->records.reserve(rows.size());
  // Record and fields are taken from the same sorted row, which keeps fields[i] paired with
  // records[i]; a row that failed to parse leaves a null in its place.
  for (auto& row : rows) {
    list->records.push_back(std::move(row.record));
    if (keeper) fields.push_back(std::move(row.fields));
  }
  note_first_error(*list);
  ReadKind read{std::move(list), nullptr};
  if (keeper) {
    read.table = std::make_shared<KeptTable>();
    // Built after sorting and from the finished list, so the table sees the records in the order
    // readers will see.
    read.table->value = keeper->build(*read.list, fields);
  }
  return read;
}

// The kind's view; read from the file on first use, again after another connection
// committed (PRAGMA data_version moves only for other connections' commits), and again when
// a keeper asks for records read without it.
Result<SharedConnection::KindView*> kind_view(SharedConnection& held, std::string_view resource_type,
                                              const ListKeeper* keeper) {
  auto statement = cached_statement(held, "PRAGMA data_version");
  if (!statement) return fail(statement.error());
  auto row = step_row(held.connection.get(), statement->get());
  if (!row) return fail(row.error());
  const int64_t version = *row ? sqlite3_column_int64(statement->get(), 0) : -1;
  // The version belongs to the database file and not to one kind, so a change drops the views of
  // every kind, and each is read again when next asked for.
  if (version != held.views_data_version) {
    held.views.clear();
    held.views_data_version = version;
  }
  // Without a keeper a loaded view will do, whichever keeper it has. With one, the view must have
  // been read for that same keeper object, as addresses are compared: an equal copy elsewhere
  // would cause a new read.
  if (const auto found = held.views.find(resource_type);
      found != held.views.end() && (!keeper || found->second.keeper == keeper)) {
    return &found->second;
  }
  // Read before the map is touched, so a failed read leaves an existing view as it was.
  auto read = read_kind(held, resource_type, keeper);
  if (!read) return fail(read.error());
  auto& view = held.views[std::string(resource_type)];
  view = SharedConnection::KindView{std::move(read->list), keeper, std::move(read->table)};
  // Points into held.views, so it holds only until the views are next cleared; the callers copy
  // the shared list or table out while they still have the connection.
  return &view;
}

// Brings a loaded view and its kept table up to date after this connection wrote one
// record: `written` is the new row (none after a delete) and `fields` what the view's keeper
// read of its payload.
void update_view(SharedConnection& held, std::string_view resource_type, std::string_view id,
                 std::shared_ptr<const StoredRecord> written, std::shared_ptr<const void> fields) {
  const auto found = held.views.find(resource_type);
  // A kind that is not loaded needs nothing: its first read takes the write from the file.
  if (found == held.views.end()) return;
  SharedConnection::KindView& view = found->second;
  const auto& before = view.list->records;
  auto after = std::make_shared<StoredList>();
  after->records.reserve(before.size() + 1);
  // Takes its own reference to the new record, because the loop below moves `written` away once it
  // has been placed.
  RecordChange change{nullptr, written, std::move(fields)};
  for (const auto& record : before) {
    // True at the first record that sorts after the new one. With times 90, 70 and 50, writing the
    // record of 50 again at 95 puts it before 90; its old row is left out when the loop reaches
    // it.
    if (written && (record->updated_at < written->updated_at ||
                    (record->updated_at == written->updated_at && record->row_id > written->row_id))) {
      after->records.push_back(std::move(written));
      written = nullptr;
    }
    // Also how a delete works: nothing is placed, and the one record with this id is dropped and
    // noted for the keeper.
    if (record->id != id) after->records.push_back(record);
    else change.removed = record;
  }
  // Still unplaced when the list was empty or no record sorts after the new one, so it goes last.
  if (written) after->records.push_back(std::move(written));
  note_first_error(*after);
  // `before` refers into the old list, so the swap must come after the loop. Readers that hold the
  // old list keep it unchanged.
  view.list = std::move(after);
  if (view.table) {
    // Exclusive, as pages may be reading this same table. A table exists only where read_kind had
    // a keeper, so the keeper used here is set.
    std::unique_lock changing(view.table->lock);
    view.keeper->apply(view.table->value.get(), change);
  }
}

}  // namespace

// Compares exactly, case included, against the fixed kinds. The public calls that take a kind run
// it before they use the connection, so an unknown kind fails without a query.
Status check_resource_type(std::string_view resource_type) {
  for (auto known : resource_types) {
    if (known == resource_type) return {};
  }
  return fail("Unknown private resource type: " + std::string(resource_type));
}

// For use inside a caller's transaction: it takes the bare connection, checks no kind and leaves
// the in-memory views alone, so the caller has to do both.
Status upsert_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id,
                            std::optional<std::string_view> parent_id, const support::Json& payload, int64_t now) {
  const std::string payload_text = support::to_compact_json(payload);
  auto statement = prepare(connection, upsert_sql);
  if (!statement) return fail(statement.error());
  return run_upsert(connection, statement->get(), resource_type, id, parent_id, payload_text, now);
}

// Removes the row itself and does not set deleted_at. Like the upsert above, it leaves the views
// to the caller.
Status delete_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id) {
  auto statement = prepare(connection, delete_sql);
  if (!statement) return fail(statement.error());
  return run_delete(connection, statement->get(), resource_type, id);
}

// Reads one row straight from the file without loading a view. A failure and an absent record are
// told apart: a missing or soft-deleted row gives a successful result holding an empty optional.
Result<std::optional<support::Json>> Database::get_resource(std::string_view resource_type,
                                                            std::string_view id) const {
  if (auto known = check_resource_type(resource_type); !known) return fail(known.error());
  auto stored = with_connection(shared, [&](SharedConnection& held) -> Result<std::optional<std::string>> {
    sqlite3* connection = held.connection.get();
    auto statement = cached_statement(held,
                                      "SELECT payload_json FROM private_resources "
                                      "WHERE resource_type = ?1 AND id = ?2 AND deleted_at IS NULL");
    if (!statement) return fail(statement.error());
    sqlite3_stmt* raw = statement->get();
    for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id)}) {
      if (!bound) return fail(bound.error());
    }
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    if (!*row) return std::optional<std::string>();
    auto text = text_column(raw, 0);
    if (!text) return fail(text.error());
    return std::optional<std::string>(std::move(*text));
  });
  if (!stored) return fail(stored.error());
  if (!*stored) return std::optional<support::Json>();
  // Parsed after with_connection has returned, so a large payload does not lengthen the use of the
  // connection.
  auto payload = support::parse_json(**stored);
  if (!payload) return fail(payload.error());
  return std::optional<support::Json>(std::move(*payload));
}

Result<std::shared_ptr<const StoredList>> Database::stored_resources(
    std::string_view resource_type, std::optional<std::string_view> parent_id) const {
  if (auto known = check_resource_type(resource_type); !known) return fail(known.error());
  auto all = with_connection(shared, [&](SharedConnection& held) -> Result<std::shared_ptr<const StoredList>> {
    auto view = kind_view(held, resource_type, nullptr);
    if (!view) return fail(view.error());
    // Copies the shared pointer, so the list outlives a later write that replaces the view's own.
    return (*view)->list;
  });
  if (!all) return fail(all.error());
  std::shared_ptr<const StoredList> selected = *all;
  if (parent_id) {
    auto of_parent = std::make_shared<StoredList>();
    for (const auto& record : (*all)->records) {
      // A record without a parent never equals a given id, even an empty one. Records are shared
      // with the full list and keep its order, so no sort is needed.
      if (record->parent_id == *parent_id) of_parent->records.push_back(record);
    }
    // Worked out from the chosen records alone: an unreadable record under parent A fails a list
    // of A or of the whole kind, but not a list of parent B.
    note_first_error(*of_parent);
    selected = std::move(of_parent);
  }
  if (!selected->error.empty()) return fail(selected->error);
  return selected;
}

namespace {

// The payloads of the list's records, each parsed once and kept with its record (on
// several threads when there are many); the first failure in list order otherwise.
Result<std::vector<SharedJson>> shared_payloads(const StoredList& list) {
  using Parsed = Result<support::Json>;
  // Sized up front so that each index is written by one range only and the threads need no lock on
  // the vector.
  std::vector<std::shared_ptr<const Parsed>> parsed(list.records.size());
  in_parallel(parsed.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const StoredRecord& record = *list.records[i];
      // The result is kept whether parsing worked or not, and lives in the record, so a new list
      // made by a later write parses only the records that are new to it.
      parsed[i] = record.memo.remembered<Parsed>("payload", [&] { return support::parse_json(record.text); });
    }
  });
  std::vector<SharedJson> payloads;
  payloads.reserve(parsed.size());
  for (auto& payload : parsed) {
    if (!*payload) return fail(payload->error());
    // Shares ownership with the kept result, so the tree lives as long as any holder.
    payloads.emplace_back(payload, &payload->value());
  }
  return payloads;
}

}  // namespace

Result<std::vector<SharedJson>> Database::list_resources(std::string_view resource_type,
                                                         std::optional<std::string_view> parent_id) const {
  auto stored = stored_resources(resource_type, parent_id);
  if (!stored) return fail(stored.error());
  const StoredList& list = **stored;
  // Repeated calls on an unchanged kind get a copy of the kept vector, which copies pointers and
  // not JSON. A list filtered by parent is made anew for each call, so its memo starts empty; the
  // payloads kept in its records are still reused.
  return *list.memo.remembered<Result<std::vector<SharedJson>>>("payloads", [&] { return shared_payloads(list); });
}

// The view keeps the keeper's address and uses it on later writes, so the keeper must outlive the
// views. Two keepers asking in turn for one kind would make each call read the kind again.
Result<std::shared_ptr<const KeptTable>> Database::kept_table(std::string_view resource_type,
                                                               const ListKeeper& keeper) const {
  if (auto known = check_resource_type(resource_type); !known) return fail(known.error());
  return with_connection(shared, [&](SharedConnection& held) -> Result<std::shared_ptr<const KeptTable>> {
    auto view = kind_view(held, resource_type, &keeper);
    if (!view) return fail(view.error());
    // One unreadable record fails the whole table, as it does the list.
    if (!(*view)->list->error.empty()) return fail((*view)->list->error);
    return std::shared_ptr<const KeptTable>((*view)->table);
  });
}

Status Database::upsert_resource(std::string_view resource_type, std::string_view id,
                                 std::optional<std::string_view> parent_id, const support::Json& payload) const {
  if (auto known = check_resource_type(resource_type); !known) return known;
  // Made before the connection is taken, and used both for the row and for the record in memory,
  // so the two texts are the same.
  std::string payload_text = support::to_compact_json(payload);
  return with_connection(shared, [&](SharedConnection& held) -> Status {
    sqlite3* connection = held.connection.get();
    // Taken once: the row and the in-memory record must carry the same time, or the view's order
    // would differ from that of a fresh read.
    const int64_t now = support::now_epoch_millis();
    {
      auto statement = cached_statement(held, upsert_sql);
      if (!statement) return fail(statement.error());
      auto written = run_upsert(connection, statement->get(), resource_type, id, parent_id, payload_text, now);
      if (!written) return written;
    }
    // With no loaded view there is nothing to bring up to date, and the row id query and the
    // record are skipped.
    const auto view = held.views.find(resource_type);
    if (view == held.views.end()) return {};
    auto statement =
        cached_statement(held, "SELECT rowid FROM private_resources WHERE resource_type = ?1 AND id = ?2");
    if (!statement) return fail(statement.error());
    sqlite3_stmt* raw = statement->get();
    for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id)}) {
      if (!bound) return bound;
    }
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    auto record = std::make_shared<StoredRecord>();
    record->id = std::string(id);
    if (parent_id) record->parent_id = std::string(*parent_id);
    record->updated_at = now;
    record->row_id = *row ? sqlite3_column_int64(raw, 0) : 0;
    // The text may be moved only now, since the upsert above was bound to it.
    record->text = std::move(payload_text);
    record->text.shrink_to_fit();
    // Fields come from the caller's value, which saves parsing the text just written.
    auto fields = view->second.keeper ? view->second.keeper->read_fields(payload) : nullptr;
    update_view(held, resource_type, id, std::move(record), std::move(fields));
    return {};
  });
}

Status Database::delete_resource(std::string_view resource_type, std::string_view id) const {
  if (auto known = check_resource_type(resource_type); !known) return known;
  return with_connection(shared, [&](SharedConnection& held) -> Status {
    auto statement = cached_statement(held, delete_sql);
    if (!statement) return fail(statement.error());
    auto deleted = run_delete(held.connection.get(), statement->get(), resource_type, id);
    // Only after the row is gone from the file; on a failure the view still matches what is
    // stored.
    if (deleted) update_view(held, resource_type, id, nullptr, nullptr);
    return deleted;
  });
}

namespace {

// Every template of the bank, soft-deleted ones included.
Result<std::vector<std::string>> template_ids_of_bank(sqlite3* connection, std::string_view bank_id) {
  auto statement = prepare(connection,
                           "SELECT id FROM private_resources WHERE resource_type = 'template' AND parent_id = ?1");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  if (auto bound = bind_text(connection, raw, 1, bank_id); !bound) return fail(bound.error());
  // Gathered in full before the caller deletes, so no row is removed while this query is still
  // stepping over the table.
  std::vector<std::string> ids;
  while (true) {
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    if (!*row) return ids;
    auto id = text_column(raw, 0);
    if (!id) return fail(id.error());
    ids.push_back(std::move(*id));
  }
}

// An override is stored under the id of its template, so one id removes both. A template without
// an override is no error, as a DELETE may match no rows.
Status delete_template_with(sqlite3* connection, std::string_view template_id) {
  if (auto deleted = delete_resource_with(connection, "template", template_id); !deleted) return deleted;
  return delete_resource_with(connection, "template-override", template_id);
}

}  // namespace

Status Database::delete_bank_cascade(std::string_view bank_id) const {
  return with_connection(shared, [&](SharedConnection& held) {
    sqlite3* connection = held.connection.get();
    // Needed because this connection's own commit does not move data_version, so kind_view would
    // go on using the old lists.
    held.views.clear();  // read again after the transaction, whatever its outcome
    return in_transaction(connection, [&]() -> Status {
      // Looked up inside the transaction, so the ids and the deletes see the same state. The bank
      // goes last, after its templates and their overrides; the first failure ends the work and is
      // what in_transaction receives.
      auto template_ids = template_ids_of_bank(connection, bank_id);
      if (!template_ids) return fail(template_ids.error());
      for (const auto& template_id : *template_ids) {
        if (auto deleted = delete_template_with(connection, template_id); !deleted) return deleted;
      }
      return delete_resource_with(connection, "bank", bank_id);
    });
  });
}

Status Database::delete_template_cascade(std::string_view template_id) const {
  return with_connection(shared, [&](SharedConnection& held) {
    sqlite3* connection = held.connection.get();
    // Two kinds change here, and clearing is simpler than updating both views.
    held.views.clear();  // read again after the transaction, whatever its outcome
    return in_transaction(connection, [&] { return delete_template_with(connection, template_id); });
  });
}

}  // namespace tolvane::private_server
