// Brings the database schema up to the current version.
#include "private_server/database/migrations.hpp"

#include <string>

#include "private_server/database/connection.hpp"

namespace tolvane::private_server {

namespace {

// applied_at holds Unix epoch milliseconds with fraction, computed by SQLite; this
// SQLite lacks unixepoch('subsec'), so the value comes from julianday('now').

constexpr const char* initial_script = R"sql(BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,name TEXT NOT NULL,applied_at INTEGER NOT NULL);
CREATE TABLE host_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  profile_json TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE private_resources (
  resource_type TEXT NOT NULL,
  id TEXT NOT NULL,
  parent_id TEXT,
  payload_json TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (resource_type, id)
);
CREATE INDEX private_resources_parent_idx ON private_resources(resource_type, parent_id, updated_at DESC);
INSERT INTO schema_migrations (version, name, applied_at)
VALUES (1, 'initial', (julianday('now') - 2440587.5) * 86400000.0);
COMMIT;)sql";

// Drops the tables of an abandoned earlier schema (never read or written) and adds the
// type check and the replication columns; rows of any other kind are discarded.
constexpr const char* resource_metadata_script = R"sql(BEGIN IMMEDIATE;
DROP TABLE IF EXISTS change_events;
DROP TABLE IF EXISTS sync_cursors;
DROP TABLE IF EXISTS sync_outbox;
DROP TABLE IF EXISTS usage_analytics;
DROP TABLE IF EXISTS payment_voucher_jobs;
DROP TABLE IF EXISTS cheque_jobs;
DROP TABLE IF EXISTS payees;
DROP TABLE IF EXISTS template_overrides;
DROP TABLE IF EXISTS custom_templates;
DROP TABLE IF EXISTS custom_banks;
DROP TABLE IF EXISTS catalog_templates;
DROP TABLE IF EXISTS catalog_banks;
DROP TABLE IF EXISTS catalog_state;
DROP TABLE IF EXISTS customer_profiles;
DROP TABLE IF EXISTS assets;
DROP TABLE IF EXISTS workstations;
DROP TABLE IF EXISTS sites;
DROP INDEX IF EXISTS private_resources_parent_idx;
CREATE TABLE private_resources_next (
  resource_type TEXT NOT NULL CHECK (resource_type IN ('bank', 'template', 'template-override', 'payee', 'cheque-job', 'payment-voucher', 'workstation', 'asset-metadata', 'catalog-asset')),
  id TEXT NOT NULL,
  parent_id TEXT,
  payload_json TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1,
  origin_device_id TEXT,
  sync_state TEXT NOT NULL DEFAULT 'pending' CHECK (sync_state IN ('pending', 'synced', 'conflict', 'failed')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  PRIMARY KEY (resource_type, id)
);
INSERT INTO private_resources_next (resource_type, id, parent_id, payload_json, created_at, updated_at)
SELECT resource_type, id, parent_id, payload_json, created_at, updated_at
FROM private_resources
WHERE resource_type IN ('bank', 'template', 'template-override', 'payee', 'cheque-job', 'payment-voucher', 'workstation', 'asset-metadata', 'catalog-asset');
DROP TABLE private_resources;
ALTER TABLE private_resources_next RENAME TO private_resources;
CREATE INDEX private_resources_parent_idx ON private_resources(resource_type, parent_id, updated_at DESC);
CREATE INDEX private_resources_sync_idx ON private_resources(sync_state, updated_at);
INSERT INTO schema_migrations (version, name, applied_at)
VALUES (2, 'resource-metadata', (julianday('now') - 2440587.5) * 86400000.0);
COMMIT;)sql";

// SQLite cannot change a CHECK constraint in place, so the table is rebuilt; the new
// check is a superset of the old one, so every row carries over whole.
constexpr const char* general_cheques_script = R"sql(BEGIN IMMEDIATE;
DROP INDEX IF EXISTS private_resources_parent_idx;
DROP INDEX IF EXISTS private_resources_sync_idx;
CREATE TABLE private_resources_next (
  resource_type TEXT NOT NULL CHECK (resource_type IN ('bank', 'template', 'template-override', 'payee', 'cheque-job', 'payment-voucher', 'chequebook', 'general-cheque', 'workstation', 'asset-metadata', 'catalog-asset')),
  id TEXT NOT NULL,
  parent_id TEXT,
  payload_json TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1,
  origin_device_id TEXT,
  sync_state TEXT NOT NULL DEFAULT 'pending' CHECK (sync_state IN ('pending', 'synced', 'conflict', 'failed')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  PRIMARY KEY (resource_type, id)
);
INSERT INTO private_resources_next (resource_type, id, parent_id, payload_json, revision, origin_device_id, sync_state, created_at, updated_at, deleted_at)
SELECT resource_type, id, parent_id, payload_json, revision, origin_device_id, sync_state, created_at, updated_at, deleted_at
FROM private_resources;
DROP TABLE private_resources;
ALTER TABLE private_resources_next RENAME TO private_resources;
CREATE INDEX private_resources_parent_idx ON private_resources(resource_type, parent_id, updated_at DESC);
CREATE INDEX private_resources_sync_idx ON private_resources(sync_state, updated_at);
INSERT INTO schema_migrations (version, name, applied_at)
VALUES (3, 'general-cheques', (julianday('now') - 2440587.5) * 86400000.0);
COMMIT;)sql";

}  // namespace

// Order matters twice: migrate walks the array front to back, and each script builds on the tables
// the one before it left. The second copies rows out of the private_resources table the first
// creates, and the third selects revision and sync_state, columns that exist only after the
// second. A new entry goes at the end with a higher version, and current_schema_version has to
// rise with it, or migrate ends in its version error.
const std::array<Migration, 3> migrations = {{
    {1, "initial", initial_script},
    {2, "resource-metadata", resource_metadata_script},
    {3, "general-cheques", general_cheques_script},
}};

// Prepares a statement for this one call, which suits migrate because no SharedConnection with
// cached statements exists yet at that point. The statement is finalized on return; a SELECT still
// standing on its row would make the DROP TABLE steps in the scripts fail as locked.
Result<int64_t> schema_version_with(sqlite3* connection) {
  auto statement = prepare(connection, schema_version_sql);
  if (!statement) return fail(statement.error());
  return read_schema_version(connection, statement->get());
}

// Shared by the one-off path above and the health probe, which passes a cached statement. It steps
// once and leaves the statement on its row, so the caller must hand it over freshly prepared or
// reset, and reset or finalize it afterwards.
Result<int64_t> read_schema_version(sqlite3* connection, sqlite3_stmt* statement) {
  auto row = step_row(connection, statement);
  if (!row) return fail(row.error());
  // An aggregate without GROUP BY yields one row even over an empty table, so this guards against
  // a different statement being passed in.
  if (!*row) return fail("Query returned no rows");
  // With rows 1 and 2 stored this gives 2; with none, COALESCE turns the NULL maximum into 0.
  return static_cast<int64_t>(sqlite3_column_int64(statement, 0));
}

// Needs a connection with no transaction open, since each script starts with BEGIN IMMEDIATE and
// SQLite does not nest transactions. Scripts commit one by one: if version 3 fails, 1 and 2 stay
// applied and the next start resumes at 3.
Status migrate(sqlite3* connection) {
  // A new file has no schema_migrations table, and the version query could not even be prepared
  // without it. The initial script repeats this statement with IF NOT EXISTS, so the two do not
  // clash.
  auto bootstrap = execute_batch(connection,
                                 "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
                                 "name TEXT NOT NULL,applied_at INTEGER NOT NULL);");
  if (!bootstrap) return bootstrap;
  auto stored = schema_version_with(connection);
  if (!stored) return fail(stored.error());

  for (const Migration& migration : migrations) {
    // With 1 stored, version 1 is skipped and 2 and 3 run; with 0 stored, all three run. Only the
    // highest stored version is compared, so a gap below it is not filled.
    if (migration.version <= *stored) continue;
    // A failed script leaves its transaction open; closing the connection discards it.
    auto applied = execute_batch(connection, migration.script);
    // Stops at the first failure, because later scripts rely on the tables this one should have
    // left.
    if (!applied) {
      return fail("Private database migration " + std::to_string(migration.version) + " (" + migration.name +
                  ") failed: " + applied.error());
    }
  }

  // Read again from the table because the scripts record their own versions; one that omitted its
  // INSERT would show up here.
  auto reached = schema_version_with(connection);
  if (!reached) return fail(reached.error());
  // Also refuses a newer file: with 4 stored, the loop skips every script and this reports 4
  // instead of 3.
  if (*reached != current_schema_version) {
    return fail("Expected private schema version " + std::to_string(current_schema_version) + ", found " +
                std::to_string(*reached));
  }
  return {};
}

}  // namespace tolvane::private_server
