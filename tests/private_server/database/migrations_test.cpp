/*
 * Runs the schema scripts against real files in temporary folders and checks what each start
 * leaves on disk. A typical case leaves a file in a chosen state, closes it, starts the store with
 * `Database::initialize`, and reads the result through a second, plain connection. Covered are a
 * new folder, a reopened file, upgrades from versions 1 and 2, a file newer than the code, and
 * scripts that fail partway. The last two suites leave migrations behind: one probes the health
 * check from many threads, the other shows that an exception inside one operation disables every
 * copy of the handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"
#include "private_server/database/connection.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/migrations.hpp"
#include "private_server/database/raw_database.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tolvane::private_server {
namespace {

using testing::RawDatabase;
using testing::TempDir;

std::filesystem::path database_file(const std::filesystem::path& data_dir) { return data_dir / database_file_name; }

// A database file left at an earlier schema version by running the first scripts only.
void write_schema_version(const std::filesystem::path& data_dir, int64_t version) {
  // SQLite creates a missing database file but not a missing folder, so the folder has to exist
  // before the connection opens.
  std::filesystem::create_directories(data_dir);
  RawDatabase raw(database_file(data_dir));
  for (const auto& migration : migrations) {
    // Only the script text runs here, so the schema_migrations rows that the tests rely on have to
    // come from the scripts themselves. With version 2, scripts 1 and 2 run and script 3 is left
    // for `initialize`.
    if (migration.version <= version) raw.exec(migration.script);
  }
}

// One text for the whole history, with entries shaped like `1:initial:<milliseconds>`. Because
// applied_at is included, a script that ran a second time would change the text even if its name
// and number stayed the same. An empty table makes group_concat return NULL, which becomes ""
// here.
std::string applied_rows(RawDatabase& raw) {
  return raw.text("SELECT group_concat(version || ':' || name || ':' || applied_at, ' ') "
                  "FROM (SELECT * FROM schema_migrations ORDER BY version)")
      .value_or("");
}

TEST(DatabaseMigrations, EmptyFolderGetsEveryFolderAndTheCurrentSchema) {
  TempDir temp;
  // Two missing levels, so the start has to create the parents as well as the data folder itself.
  const auto data_dir = temp.path / "app" / "private";
  const int64_t before = support::now_epoch_millis();

  auto database = Database::initialize(data_dir);
  ASSERT_TRUE(database) << database.error();
  const int64_t after = support::now_epoch_millis();

  for (const char* folder : {"assets", "backups", "logs"}) {
    EXPECT_TRUE(std::filesystem::is_directory(data_dir / folder)) << folder;
  }
  auto version = database->health_check();
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(*version, 3);

  RawDatabase raw(database_file(data_dir));
  EXPECT_EQ(raw.text("SELECT group_concat(version || ':' || name, ' ') FROM "
                     "(SELECT * FROM schema_migrations ORDER BY version)"),
            "1:initial 2:resource-metadata 3:general-cheques");
  // applied_at is epoch milliseconds taken while the script ran.
  EXPECT_GE(raw.integer("SELECT MIN(applied_at) FROM schema_migrations"), before - 1);
  // Both bounds are widened by one millisecond, so a time that SQLite rounds differently from
  // `now_epoch_millis` still passes.
  EXPECT_LE(raw.integer("SELECT MAX(applied_at) FROM schema_migrations"), after + 1);
  // WAL mode is recorded in the file itself, which is why this separate connection can see it.
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  // The order counts as well as the names: an INSERT without a column list, as other tests here
  // use, fills the columns by position.
  EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM pragma_table_info('private_resources')"),
            "resource_type,id,parent_id,payload_json,revision,origin_device_id,sync_state,created_at,updated_at,"
            "deleted_at");
  // SQLite keeps a NULL `sql` for the indexes it makes itself for primary keys and unique columns.
  // The filter leaves just those a script created by name.
  EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                     "AND tbl_name = 'private_resources' AND sql IS NOT NULL ORDER BY name)"),
            "private_resources_parent_idx,private_resources_sync_idx");
}

TEST(DatabaseMigrations, ReopeningRunsNoScriptAndKeepsRecords) {
  TempDir temp;
  // Declared outside the block so that it outlives the first store and can be compared after the
  // second start.
  std::string first_rows;
  {
    auto database = Database::initialize(temp.path);
    ASSERT_TRUE(database) << database.error();
    ASSERT_TRUE(database->upsert_resource("bank", "bank-1", std::nullopt, {{"id", "bank-1"}}));
    RawDatabase raw(database_file(temp.path));
    first_rows = applied_rows(raw);
  }

  auto reopened = Database::initialize(temp.path);
  ASSERT_TRUE(reopened) << reopened.error();
  RawDatabase raw(database_file(temp.path));
  // Equal down to applied_at, so no script ran again and no row was rewritten.
  EXPECT_EQ(applied_rows(raw), first_rows);
  auto bank = reopened->get_resource("bank", "bank-1");
  ASSERT_TRUE(bank) << bank.error();
  EXPECT_EQ(*bank, (support::Json{{"id", "bank-1"}}));
}

TEST(DatabaseMigrations, VersionOneKeepsKnownKindsAndDropsTheRest) {
  TempDir temp;
  write_schema_version(temp.path, 1);
  {
    RawDatabase raw(database_file(temp.path));
    raw.exec("CREATE TABLE payees (id TEXT)");  // a table of the abandoned schema
    // Version 1 rows hold six values, without revision or sync state. The upgrade has to supply
    // those two (1 and pending) and carry 11 and 12 over as the creation and update times.
    raw.exec("INSERT INTO private_resources VALUES ('bank', 'b1', NULL, '{\"id\":\"b1\"}', 11, 12)");
    // The final schema accepts this kind, yet a row of it left from version 1 does not survive the
    // upgrade.
    raw.exec("INSERT INTO private_resources VALUES ('chequebook', 'c1', NULL, '{\"id\":\"c1\"}', 13, 14)");
  }

  auto database = Database::initialize(temp.path);
  ASSERT_TRUE(database) << database.error();
  EXPECT_EQ(database->health_check().value_or(-1), 3);

  RawDatabase raw(database_file(temp.path));
  // No ORDER BY is needed because one row is expected; a second survivor would lengthen the text
  // and fail the comparison.
  EXPECT_EQ(raw.text("SELECT group_concat(resource_type || '/' || id || '/' || revision || '/' || sync_state || '/' "
                     "|| created_at || '/' || updated_at, ' ') FROM private_resources"),
            "bank/b1/1/pending/11/12");
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'payees'"), 0);
}

TEST(DatabaseMigrations, VersionTwoRunsOnlyTheLastScriptAndKeepsEveryColumn) {
  TempDir temp;
  write_schema_version(temp.path, 2);
  std::string earlier_rows;
  {
    RawDatabase raw(database_file(temp.path));
    // All ten columns get a value that a fresh write would not produce, such as revision 5 instead
    // of 1 and synced instead of pending. A script that copied the table but left a column to its
    // default would show up below. The row is also soft-deleted (13) and must still be carried
    // over.
    raw.exec("INSERT INTO private_resources VALUES ('bank', 'b1', 'p', '{}', 5, 'device', 'synced', 11, 12, 13)");
    earlier_rows = applied_rows(raw);
  }

  auto database = Database::initialize(temp.path);
  ASSERT_TRUE(database) << database.error();

  RawDatabase raw(database_file(temp.path));
  // In SQL, joining with NULL gives NULL, so losing any one column would make the whole text
  // absent rather than slightly different.
  EXPECT_EQ(raw.text("SELECT resource_type || '/' || id || '/' || parent_id || '/' || payload_json || '/' || revision "
                     "|| '/' || origin_device_id || '/' || sync_state || '/' || created_at || '/' || updated_at || "
                     "'/' || deleted_at FROM private_resources"),
            "bank/b1/p/{}/5/device/synced/11/12/13");
  // The old history must be an unchanged prefix; the row for script 3 may only follow it.
  EXPECT_EQ(applied_rows(raw).substr(0, earlier_rows.size()), earlier_rows);
  EXPECT_EQ(raw.integer("SELECT MAX(version) FROM schema_migrations"), 3);
  // The two kinds the last script admits.
  EXPECT_TRUE(database->upsert_resource("chequebook", "c1", std::nullopt, support::Json::object()));
  EXPECT_TRUE(database->upsert_resource("general-cheque", "g1", "c1", support::Json::object()));
}

TEST(DatabaseMigrations, NewerSchemaIsRefusedUntouched) {
  TempDir temp;
  // The store is a temporary that ends with this statement, leaving a complete version 3 file to
  // alter.
  ASSERT_TRUE(Database::initialize(temp.path));
  {
    RawDatabase raw(database_file(temp.path));
    // One above the newest version known here, as a later release would leave it.
    raw.exec("INSERT INTO schema_migrations VALUES (4, 'future', 0)");
    raw.exec("INSERT INTO private_resources (resource_type, id, payload_json, created_at, updated_at) "
             "VALUES ('bank', 'b1', '{}', 1, 1)");
  }

  auto refused = Database::initialize(temp.path);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Expected private schema version 3, found 4");
  RawDatabase raw(database_file(temp.path));
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources"), 1);
  // Three rows from the real scripts plus the inserted one: the refusal neither removed the
  // unknown row nor added any.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM schema_migrations"), 4);
}

TEST(DatabaseMigrations, FailedInitialScriptLeavesNothingBehind) {
  TempDir temp;
  {
    RawDatabase raw(database_file(temp.path));
    // Script 1 creates a table of this name, so it fails on the one already there.
    raw.exec("CREATE TABLE host_profile (id INTEGER)");
    raw.exec("CREATE TABLE private_resources (id TEXT)");
  }

  auto failed = Database::initialize(temp.path);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Private database migration 1 (initial) failed: table host_profile already exists");
  RawDatabase raw(database_file(temp.path));
  // The count also requires schema_migrations to exist, since `integer` reports a failure when its
  // query cannot run. The table stays, but no row claims that script 1 was applied.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM schema_migrations"), 0);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 0);
}

TEST(DatabaseMigrations, FailedLaterScriptKeepsTheEarlierOnesOnly) {
  TempDir temp;
  write_schema_version(temp.path, 1);
  {
    RawDatabase raw(database_file(temp.path));
    raw.exec("CREATE TABLE sites (id TEXT)");
    raw.exec("CREATE TABLE private_resources_next (id TEXT)");  // makes script 2 fail after its drops
  }

  auto failed = Database::initialize(temp.path);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "Private database migration 2 (resource-metadata) failed: table private_resources_next already exists");
  RawDatabase raw(database_file(temp.path));
  EXPECT_EQ(raw.integer("SELECT MAX(version) FROM schema_migrations"), 1);
  // Script 2 had already dropped this table when it failed, so finding it again shows that the
  // whole script was rolled back, not just its last statement.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sites'"), 1);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'private_resources_parent_idx'"), 1);
}

TEST(DatabaseMigrations, FolderThatCannotBeMadeAnswersTheSystemText) {
  TempDir temp;
  // The stream is a temporary, so the file is written and closed before the next line uses its
  // path as if it were a folder.
  std::ofstream(temp.path / "plain-file") << "x";

  auto failed = Database::initialize(temp.path / "plain-file" / "private");
  ASSERT_FALSE(failed);
  // The expected text is built from the error code, so the test does not depend on the platform's
  // wording.
  EXPECT_EQ(failed.error(), support::os_error_text(ENOTDIR));
}

// Probes from many threads at once share running probes' outcomes: each gets the version or
// goes to the waiting path, never another probe's half-written outcome; a schema changed
// behind the host's back is seen by the next probe.
TEST(DatabaseHealth, ProbesAtOnceShareOutcomesAndSeeTheFileAsItIs) {
  TempDir temp;
  auto database = Database::initialize(temp.path);
  ASSERT_TRUE(database) << database.error();
  std::atomic<int> answered = 0;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> probers;
  for (int i = 0; i < 8; ++i) {
    probers.emplace_back([&] {
      for (int n = 0; n < 2000; ++n) {
        // The answer has two layers: an empty optional means the caller should take the waiting
        // path, while a filled one holds either the version or an error.
        const auto outcome = database->try_health_check();
        if (!outcome) continue;
        if (*outcome && **outcome == 3) ++answered;
        else ++wrong;
      }
    });
  }
  for (auto& prober : probers) prober.join();
  EXPECT_EQ(wrong, 0);
  // Without this, a run in which all 16000 probes came back empty would pass.
  EXPECT_GT(answered, 0);

  // This connection closes at the end of the statement while the store stays open, so the change
  // reaches the store from outside.
  RawDatabase(database_file(temp.path)).exec("DROP TABLE schema_migrations");
  const auto outcome = database->try_health_check();
  // No other probe is running now, so an empty answer is not accepted here.
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(*outcome);
  EXPECT_NE(outcome->error().find("no such table: schema_migrations"), std::string::npos) << outcome->error();
}

TEST(DatabaseLock, OperationEndingAbnormallyBreaksTheLockForEveryCopy) {
  TempDir temp;
  auto database = Database::initialize(temp.path);
  ASSERT_TRUE(database) << database.error();
  const Database copy = *database;

  // The exception does not reach the caller: it comes back as an error text, and the lock stays
  // broken from then on.
  auto thrown = with_connection(database->shared, [](sqlite3*) -> Status { throw std::runtime_error("boom"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), "Private database operation ended abnormally: boom");

  // The original and the copy share one state, so a failure through either one ends both.
  for (const Database& handle : {*database, copy}) {
    EXPECT_EQ(handle.health_check().error(), "The private database lock was poisoned.");
    // The probe connection would still answer: the waiting path reports the broken lock.
    EXPECT_FALSE(handle.try_health_check().has_value());
    EXPECT_EQ(handle.list_resources("bank").error(), "The private database lock was poisoned.");
    EXPECT_EQ(handle.save_workspace_profile(support::Json::object()).error(),
              "The private database lock was poisoned.");
  }
}

}  // namespace
}  // namespace tolvane::private_server
