/*
 * Tests how the database keeps a single workspace profile and how a host setup writes that profile
 * together with resource records. Each test gets a new directory holding one database file,
 * reached both through Database and through raw SQL. Tests act through Database and read the rows
 * back raw, or use raw SQL to plant damage or a refusing trigger and then look at what Database
 * reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/temp_dir.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/raw_database.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using testing::RawDatabase;
using testing::TempDir;

struct WorkspaceProfile : ::testing::Test {
  TempDir temp;
  // Members are built in declaration order: the directory must exist before open() uses it, and
  // open() comes before the raw handle on the same file. Destruction runs backwards, so the
  // directory goes last.
  Database database = open();
  RawDatabase raw{temp.path / database_file_name};

  Database open() {
    auto opened = Database::initialize(temp.path);
    if (!opened) ADD_FAILURE() << opened.error();
    // A failed open is recorded as a test failure, and an empty Database lets the fixture finish
    // construction.
    return opened.value_or(Database{});
  }

  std::optional<Json> loaded() {
    auto profile = database.load_workspace_profile();
    if (!profile) ADD_FAILURE() << profile.error();
    // An error is recorded before it is flattened to nullopt, so it can't pass for "no profile
    // stored".
    return profile.value_or(std::nullopt);
  }
};

Json profile_named(const std::string& company) {
  return Json{{"deviceId", "mac-host"}, {"companyName", company}, {"appType", "GENERAL"}, {"safetyPasswordVerifier", nullptr}};
}

ResourceWrite bank_write(const std::string& id) { return {"bank", id, std::nullopt, Json{{"id", id}}}; }

TEST_F(WorkspaceProfile, NewDatabaseHasNone) { EXPECT_EQ(loaded(), std::nullopt); }

TEST_F(WorkspaceProfile, SecondSaveReplacesTheProfileAndKeepsItsCreation) {
  ASSERT_TRUE(database.save_workspace_profile(profile_named("First")));
  const auto created = raw.integer("SELECT created_at FROM host_profile");
  // Without the pause both saves could fall in one millisecond and updated_at would not be greater
  // than created.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(database.save_workspace_profile(profile_named("Second")));

  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM host_profile"), 1);
  EXPECT_EQ(raw.integer("SELECT created_at FROM host_profile"), created);
  EXPECT_GT(raw.integer("SELECT updated_at FROM host_profile"), created);
  EXPECT_EQ(raw.text("SELECT profile_json FROM host_profile"),
            R"({"appType":"GENERAL","companyName":"Second","deviceId":"mac-host","safetyPasswordVerifier":null})");
  EXPECT_EQ(loaded(), profile_named("Second"));
}

TEST_F(WorkspaceProfile, UnreadableStoredProfileIsAnError) {
  ASSERT_TRUE(database.save_workspace_profile(profile_named("First")));
  // The row is still there, so loading has to report an error, not nullopt as for a new database.
  raw.exec("UPDATE host_profile SET profile_json = 'not json'");

  auto profile = database.load_workspace_profile();
  ASSERT_FALSE(profile);
  EXPECT_NE(profile.error().find("parse error"), std::string::npos) << profile.error();
}

TEST_F(WorkspaceProfile, HostSetupWritesProfileAndRecordsAtOneTime) {
  // b1 exists before the setup, so the setup updates it (revision 2, old created_at) while t1 is
  // inserted.
  ASSERT_TRUE(database.upsert_resource("bank", "b1", std::nullopt, Json{{"id", "b1"}}));
  const auto bank_created = raw.integer("SELECT created_at FROM private_resources WHERE id = 'b1'");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));

  ASSERT_TRUE(database.apply_host_setup(profile_named("Office"),
                                        {bank_write("b1"), {"template", "t1", "b1", Json{{"id", "t1"}}}}));

  EXPECT_EQ(loaded(), profile_named("Office"));
  EXPECT_EQ(raw.text("SELECT revision || '/' || created_at FROM private_resources WHERE id = 'b1'"),
            "2/" + std::to_string(bank_created));
  EXPECT_EQ(raw.text("SELECT parent_id FROM private_resources WHERE id = 't1'"), "b1");
  const auto profile_time = raw.integer("SELECT updated_at FROM host_profile");
  // Both records, b1 and t1, must carry the profile's own update time to be counted.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources WHERE updated_at = " + std::to_string(profile_time)),
            2);
}

TEST_F(WorkspaceProfile, HostSetupWithoutWritesStoresTheProfile) {
  ASSERT_TRUE(database.apply_host_setup(profile_named("Office"), {}));
  EXPECT_EQ(loaded(), profile_named("Office"));
}

TEST_F(WorkspaceProfile, HostSetupWithAnUnknownTypeWritesNothing) {
  // b1 is valid and listed first, so a count of 0 shows that it is not kept either.
  auto refused = database.apply_host_setup(profile_named("Office"), {bank_write("b1"), {"banks", "b2", {}, {}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unknown private resource type: banks");
  EXPECT_EQ(loaded(), std::nullopt);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources"), 0);
}

TEST_F(WorkspaceProfile, HostSetupFailingOnALaterWriteRollsBackWhole) {
  ASSERT_TRUE(database.save_workspace_profile(profile_named("Earlier")));
  // RAISE(ABORT) undoes only the failing insert and leaves the transaction open. The b1 record and
  // the new profile vanish only if the whole setup is rolled back.
  raw.exec("CREATE TRIGGER refuse_write BEFORE INSERT ON private_resources WHEN new.id = 'b2' "
           "BEGIN SELECT RAISE(ABORT, 'write refused'); END");

  auto failed = database.apply_host_setup(profile_named("Office"), {bank_write("b1"), bank_write("b2")});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "write refused");
  EXPECT_EQ(loaded(), profile_named("Earlier"));
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources"), 0);
}

}  // namespace
}  // namespace tolvane::private_server
