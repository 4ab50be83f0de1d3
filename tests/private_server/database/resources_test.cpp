/*
 * Drives the record store through its public calls on a fresh file for each test, while a second,
 * plain connection reads or alters the columns the store does not hand out. The early tests cover
 * single records, parents, refused kinds and unreadable payloads. The middle ones check that
 * parsed payloads and the tables built from them stay correct, both after the store's own writes
 * and after commits from the other connection. The last ones check that deleting a bank or
 * template takes its dependents along, or changes nothing at all if a step fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "common/temp_dir.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/listed_values.hpp"
#include "private_server/database/raw_database.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using testing::listed_values;
using testing::RawDatabase;
using testing::TempDir;

// The member order matters. The folder must exist before `open` runs as the initializer of
// `database`, and the store must have created the file and its schema before `raw` connects.
// Destruction runs the other way, so both connections are gone before the folder is. Googletest
// builds a new fixture for each test, so no records carry over.
struct StoreFixture : ::testing::Test {
  TempDir temp;
  Database database = open();
  RawDatabase raw{temp.path / database_file_name};

  // ASSERT macros need a function returning void, so a failed start is recorded with ADD_FAILURE
  // and an empty handle is returned instead.
  Database open() {
    auto opened = Database::initialize(temp.path);
    if (!opened) ADD_FAILURE() << opened.error();
    return opened.value_or(Database{});
  }

  // The ASSERT inside ends this helper only; the calling test is marked as failed but carries on.
  void put(std::string_view type, std::string_view id, std::optional<std::string_view> parent = std::nullopt) {
    auto written = database.upsert_resource(type, id, parent, Json{{"id", id}});
    ASSERT_TRUE(written) << written.error();
  }

  // Without a parent the whole kind is listed, with one only its children. An error is recorded as
  // a failure and gives an empty list, so a test that expects emptiness cannot pass by way of a
  // failed call.
  std::vector<std::string> listed_ids(std::string_view type, std::optional<std::string_view> parent = std::nullopt) {
    std::vector<std::string> ids;
    auto listed = database.list_resources(type, parent);
    if (!listed) ADD_FAILURE() << listed.error();
    for (const auto& payload : listed.value_or(std::vector<SharedJson>{})) ids.push_back(payload->at("id"));
    return ids;
  }

  // Ignores deleted_at, so a soft-deleted row still counts as stored. Type and id are pasted into
  // the SQL, so they must not contain quotes.
  bool stored(std::string_view type, std::string_view id) {
    return raw.integer("SELECT COUNT(*) FROM private_resources WHERE resource_type = '" + std::string(type) +
                       "' AND id = '" + std::string(id) + "'") == 1;
  }
};

// Distinct updated_at values, so the most-recent-first order is decided.
void next_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

using ResourceStore = StoreFixture;

TEST_F(ResourceStore, MissingRecordsAndEmptyKindsAreNotErrors) {
  auto missing = database.get_resource("bank", "never-written");
  ASSERT_TRUE(missing) << missing.error();
  // The outer result says whether the read worked, the inner optional whether a record exists. An
  // absent record is a success with nothing in it.
  EXPECT_FALSE(missing->has_value());
  EXPECT_TRUE(listed_ids("payee").empty());
  EXPECT_TRUE(database.delete_resource("bank", "never-written"));
}

TEST_F(ResourceStore, PayloadIsStoredCompactWithSortedKeysAndReadBackWhole) {
  // Keys are out of order on both levels, so the stored text shows that nested objects are sorted
  // too, while the array keeps its order.
  const Json payload = Json::parse(R"({"zeta": [1, 2.5, "three"], "alpha": {"b": null, "a": true}, "id": "p1"})");
  ASSERT_TRUE(database.upsert_resource("payee", "p1", std::nullopt, payload));

  EXPECT_EQ(raw.text("SELECT payload_json FROM private_resources WHERE id = 'p1'"),
            R"({"alpha":{"a":true,"b":null},"id":"p1","zeta":[1,2.5,"three"]})");
  auto read = database.get_resource("payee", "p1");
  ASSERT_TRUE(read && read->has_value());
  EXPECT_EQ(**read, payload);
}

TEST_F(ResourceStore, SecondWriteRaisesRevisionKeepsCreationAndListsFirst) {
  put("bank", "bank-a");
  next_millisecond();
  put("bank", "bank-b");
  // Puts the row into the state that the next write has to undo: already synced and soft-deleted.
  raw.exec("UPDATE private_resources SET sync_state = 'synced', deleted_at = 1 WHERE id = 'bank-a'");
  const auto created = raw.integer("SELECT created_at FROM private_resources WHERE id = 'bank-a'");
  const auto first_update = raw.integer("SELECT updated_at FROM private_resources WHERE id = 'bank-a'");
  EXPECT_EQ(listed_ids("bank"), (std::vector<std::string>{"bank-b"}));

  next_millisecond();
  // Writing over a soft-deleted row brings it back as the same record: the revision goes from 1 to
  // 2 and the creation time stays.
  ASSERT_TRUE(database.upsert_resource("bank", "bank-a", std::nullopt, Json{{"id", "bank-a"}, {"name", "Second"}}));

  EXPECT_EQ(raw.text("SELECT revision || '/' || sync_state || '/' || (deleted_at IS NULL) FROM private_resources "
                     "WHERE id = 'bank-a'"),
            "2/pending/1");
  EXPECT_EQ(raw.integer("SELECT created_at FROM private_resources WHERE id = 'bank-a'"), created);
  // Strictly greater, which holds only because of the pause before the second write.
  EXPECT_GT(raw.integer("SELECT updated_at FROM private_resources WHERE id = 'bank-a'"), first_update);
  EXPECT_EQ(listed_ids("bank"), (std::vector<std::string>{"bank-a", "bank-b"}));
  EXPECT_EQ(database.get_resource("bank", "bank-a").value().value().at("name"), "Second");
}

TEST_F(ResourceStore, ParentIsReplacedOnEveryWrite) {
  put("template", "t1", "bank-1");
  put("template", "t2", "bank-2");
  EXPECT_EQ(listed_ids("template", "bank-1"), (std::vector<std::string>{"t1"}));

  // A write without a parent clears the old one instead of keeping it, so t1 leaves the list of
  // bank-1 but stays in the full list.
  put("template", "t1");
  EXPECT_TRUE(listed_ids("template", "bank-1").empty());
  EXPECT_EQ(raw.text("SELECT parent_id FROM private_resources WHERE id = 't1'"), std::nullopt);
  EXPECT_EQ(listed_ids("template").size(), 2u);
}

TEST_F(ResourceStore, EmptyParentIsATextNotAnAbsentParent) {
  // A default string_view has a null data pointer, and SQLite binds a null text pointer as NULL.
  // The store has to keep this case apart from a missing parent.
  put("general-cheque", "with-empty", std::string_view{});
  put("general-cheque", "without");

  // quote() tells the two apart in the output: '' for an empty text, NULL for no value.
  EXPECT_EQ(raw.text("SELECT quote(parent_id) FROM private_resources WHERE id = 'with-empty'"), "''");
  EXPECT_EQ(listed_ids("general-cheque", std::string_view{}), (std::vector<std::string>{"with-empty"}));
}

TEST_F(ResourceStore, SoftDeletedRowsAreHiddenYetDeletable) {
  put("payee", "p1");
  raw.exec("UPDATE private_resources SET deleted_at = 5 WHERE id = 'p1'");

  EXPECT_FALSE(database.get_resource("payee", "p1").value().has_value());
  EXPECT_TRUE(listed_ids("payee").empty());
  // Deletion works on rows that reads hide, so a soft-deleted record can still be removed for
  // good.
  ASSERT_TRUE(database.delete_resource("payee", "p1"));
  EXPECT_FALSE(stored("payee", "p1"));
}

TEST_F(ResourceStore, IdsAreValuesNeverSql) {
  const std::string hostile = "x'); DROP TABLE private_resources; --";
  // The same text serves as id, parent and payload value, so each place where the store passes it
  // to SQL is covered. `stored` cannot be used for the check, because it pastes ids into its
  // query.
  ASSERT_TRUE(database.upsert_resource("payee", hostile, hostile, Json{{"id", hostile}}));

  EXPECT_EQ(listed_ids("payee", hostile), (std::vector<std::string>{hostile}));
  ASSERT_TRUE(database.delete_resource("payee", hostile));
  EXPECT_FALSE(database.get_resource("payee", hostile).value().has_value());
}

TEST_F(ResourceStore, UnknownTypesAreRefusedAsGivenAndNothingIsWritten) {
  // Kinds are matched exactly: another case, a trailing space, a plural, an empty text and an
  // underscore for the hyphen are all refused.
  for (std::string type : {"Bank", "bank ", "templates", "", "general_cheque"}) {
    // The message repeats the given type unchanged, so for "bank " it ends in a space.
    const std::string message = "Unknown private resource type: " + type;
    EXPECT_EQ(database.upsert_resource(type, "x", std::nullopt, Json::object()).error(), message);
    EXPECT_EQ(database.get_resource(type, "x").error(), message);
    EXPECT_EQ(database.list_resources(type).error(), message);
    EXPECT_EQ(database.delete_resource(type, "x").error(), message);
  }
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources"), 0);
}

TEST_F(ResourceStore, UnreadableStoredPayloadFailsItsKindOnly) {
  // Three ways a stored payload can be unreadable: JSON cut off midway, a blob where text is
  // expected, and valid JSON nested 200 deep against a limit of 128. The values are SQL literals,
  // hence the inner quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"'{\"id\": '", "parse error"},
      {"X'7B7D'", "Invalid column type Blob"},
      {"'" + std::string(200, '[') + std::string(200, ']') + "'", "deeper than 128"},
  };
  put("payee", "p1");
  put("bank", "b1");

  for (const auto& [value, error_part] : cases) {
    SCOPED_TRACE(value.substr(0, 20));
    raw.exec("UPDATE private_resources SET payload_json = " + value + " WHERE id = 'b1'");

    auto read = database.get_resource("bank", "b1");
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find(error_part), std::string::npos) << read.error();
    auto listed = database.list_resources("bank");
    ASSERT_FALSE(listed);
    EXPECT_NE(listed.error().find(error_part), std::string::npos) << listed.error();
    // The damaged bank row must not affect lists of another kind.
    EXPECT_EQ(listed_ids("payee"), (std::vector<std::string>{"p1"}));
  }
}

// Parsed payloads are kept with their records and shared with every list; no write may
// leave a list showing a kept payload of the record as it was.
TEST_F(ResourceStore, KeptPayloadsFollowEveryWrite) {
  const Json p1{{"id", "p1"}}, p2{{"id", "p2"}}, p3{{"id", "p3"}};
  const Json changed{{"id", "p1"}, {"name", "Changed"}}, outside{{"id", "p2"}, {"name", "Outside"}};
  put("payee", "p1");
  next_millisecond();
  put("payee", "p2");
  next_millisecond();
  put("payee", "p3", "group");
  const auto values = [&](std::optional<std::string_view> parent = std::nullopt) {
    auto listed = database.list_resources("payee", parent);
    if (!listed) ADD_FAILURE() << listed.error();
    return listed_values(listed.value_or(std::vector<SharedJson>{}));
  };
  const auto first = database.list_resources("payee").value();
  ASSERT_EQ(first.size(), 3u);
  // This compares shared pointers, not contents, so it passes only if both lists hand out the very
  // same parsed object. Index 2 is p1, the oldest of the three.
  EXPECT_EQ(database.list_resources("payee").value()[2], first[2]) << "an unchanged record is not parsed again";

  next_millisecond();
  // One write changes the payload, the parent and the position: p1 moves from last to first and
  // also enters the list of "group".
  ASSERT_TRUE(database.upsert_resource("payee", "p1", "group", changed));
  EXPECT_EQ(values(), (std::vector<Json>{changed, p3, p2}));
  EXPECT_EQ(values("group"), (std::vector<Json>{changed, p3}));
  // The earlier list holds its own reference to the old payload, so the write must replace the
  // kept object and not edit it.
  EXPECT_EQ(*first[2], p1) << "a list already answered keeps what it answered";

  ASSERT_TRUE(database.delete_resource("payee", "p3"));
  EXPECT_EQ(values(), (std::vector<Json>{changed, p2}));
  EXPECT_EQ(values("group"), (std::vector<Json>{changed}));

  // Written whole, yet too deep to read back: the list fails until the record goes.
  Json deep = Json::array();
  // Each round wraps the value in one more array, ending far beyond the 128 levels that reading
  // accepts.
  for (int level = 0; level < 200; ++level) deep = Json::array({deep});
  ASSERT_TRUE(database.upsert_resource("payee", "deep", std::nullopt, deep));
  auto refused = database.list_resources("payee");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("deeper than 128"), std::string::npos) << refused.error();
  // Deleting does not need to parse the payload, which is what makes a record that cannot be read
  // removable.
  ASSERT_TRUE(database.delete_resource("payee", "deep"));
  EXPECT_EQ(values(), (std::vector<Json>{changed, p2}));

  // Another connection's commit drops every kept payload; a row it broke fails the list.
  raw.exec(R"(UPDATE private_resources SET payload_json = '{"name":"Outside","id":"p2"}' WHERE id = 'p2')");
  // The order is unchanged because the outside UPDATE did not touch updated_at; only the content
  // of p2 differs.
  EXPECT_EQ(values(), (std::vector<Json>{changed, outside}));
  raw.exec("UPDATE private_resources SET payload_json = X'7B7D' WHERE id = 'p1'");
  auto broken = database.list_resources("payee");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("Invalid column type Blob"), std::string::npos) << broken.error();
}

// A keeper whose table is the list of ids in list order, counting what it is asked to do.
struct IdTable {
  std::vector<std::string> ids;
};
// Counts kept outside the keeper, so a test can tell a table that was changed in place from one
// that was built again with the same result.
struct KeeperCalls {
  int reads = 0;
  int builds = 0;
  std::vector<std::pair<std::string, std::string>> changes;  // removed id, added id ("" for none)
};
// The keeper's functions are lambdas at namespace scope and cannot capture, so their counts have
// to be global. They outlive a test and must be reset before use.
KeeperCalls keeper_calls;
std::mutex keeper_lock;

const ListKeeper id_keeper{
    [](const Json& payload) -> std::shared_ptr<const void> {
      std::lock_guard counting(keeper_lock);
      ++keeper_calls.reads;
      // The fields travel as an untyped pointer. The two functions below cast it back to
      // std::string, so all three must change together if this type does.
      return std::make_shared<const std::string>(payload.at("id").get<std::string>());
    },
    [](const StoredList& list, const std::vector<std::shared_ptr<const void>>& fields) -> std::shared_ptr<void> {
      std::lock_guard counting(keeper_lock);
      ++keeper_calls.builds;
      // One entry of fields per record, in the same order; the table takes its list order from
      // that.
      EXPECT_EQ(fields.size(), list.records.size());
      auto table = std::make_shared<IdTable>();
      for (const auto& read : fields) table->ids.push_back(*static_cast<const std::string*>(read.get()));
      return table;
    },
    [](void* kept, const RecordChange& change) {
      std::lock_guard counting(keeper_lock);
      // A new record has only `added`, a deletion only `removed`, and an overwrite has both. Each
      // pointer is therefore checked before use.
      const std::string removed = change.removed ? change.removed->id : "";
      const std::string added = change.added ? *static_cast<const std::string*>(change.added_fields.get()) : "";
      keeper_calls.changes.emplace_back(removed, added);
      auto& ids = static_cast<IdTable*>(kept)->ids;
      // Removal has to come first. When "a" is overwritten, both ids are "a", and erasing after
      // the insert would take the new entry out as well.
      if (change.removed) std::erase(ids, removed);
      if (change.added) ids.insert(ids.begin(), added);  // a write lists first here
    },
};

TEST_F(ResourceStore, KeptTablesAreBuiltOnceAndFollowEachWriteInPlace) {
  keeper_calls = {};
  for (const char* id : {"a", "b", "c"}) {
    put("payee", id);
    next_millisecond();
  }
  const auto ids = [&] {
    auto kept = database.kept_table("payee", id_keeper);
    if (!kept) ADD_FAILURE() << kept.error();
    // Writes change the kept table in place, so it is read under its shared lock. The return makes
    // a copy of the ids before the lock is released.
    std::shared_lock reading((*kept)->lock);
    return static_cast<const IdTable*>((*kept)->value.get())->ids;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"c", "b", "a"}));
  // The second request must be answered from the kept table; the counts below would show another
  // read or build.
  EXPECT_EQ(ids(), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(keeper_calls.reads, 3) << "one read of each stored payload";
  EXPECT_EQ(keeper_calls.builds, 1);

  // From c, b, a the list becomes a, c, b with this write, then a, c after the deletion, and d, a,
  // c once d is written.
  put("payee", "a");
  ASSERT_TRUE(database.delete_resource("payee", "b"));
  next_millisecond();
  put("payee", "d");
  EXPECT_EQ(ids(), (std::vector<std::string>{"d", "a", "c"}));
  EXPECT_EQ(keeper_calls.builds, 1) << "writes change the kept table, never rebuild it";
  EXPECT_EQ(keeper_calls.changes, (std::vector<std::pair<std::string, std::string>>{{"a", "a"}, {"b", ""}, {"", "d"}}));
  // The three first reads plus one for each of the two writes; the deletion reads nothing.
  EXPECT_EQ(keeper_calls.reads, 5) << "a written record's fields come from the value written";

  // Another connection's commit reads the kind and builds its table again.
  raw.exec(R"(UPDATE private_resources SET payload_json = '{"id":"c","name":"Outside"}' WHERE id = 'c')");
  EXPECT_EQ(ids(), (std::vector<std::string>{"d", "a", "c"}));
  EXPECT_EQ(keeper_calls.builds, 2);
  // The rebuild reads all three remaining records again, so 5 becomes 8.
  EXPECT_EQ(keeper_calls.reads, 8);
}

TEST_F(ResourceStore, CopiesWritingFromManyThreadsAreSerialised) {
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 8; ++writer) {
    // Each thread captures its own copy of the handle, so this checks that copies share one
    // ordering of writes and not just that a single handle does.
    writers.emplace_back([handle = database, writer] {
      for (int index = 0; index < 50; ++index) {
        // The index runs from 0 to 49 but is taken modulo 25, so each writer stores 25 ids twice.
        // Eight writers give 200 records, each at revision 2; a lost write would leave some at 1.
        const std::string id = std::to_string(writer) + "-" + std::to_string(index % 25);
        auto written = handle.upsert_resource("payee", id, std::nullopt, Json{{"id", id}});
        if (!written) ADD_FAILURE() << written.error();
      }
    });
  }
  for (auto& writer : writers) writer.join();

  EXPECT_EQ(listed_ids("payee").size(), 200u);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources WHERE revision = 2"), 200);
}

using ResourceCascade = StoreFixture;

TEST_F(ResourceCascade, BankTakesItsTemplatesAndOverridesOnly) {
  put("bank", "b1");
  put("template", "t1", "b1");
  put("template", "t2", "b1");
  // An override carries no parent here. It belongs to the template with the same id, which is how
  // the cascade has to find it.
  put("template-override", "t1");
  put("bank", "b2");
  put("template", "t3", "b2");
  put("template-override", "t3");
  put("payee", "p1");
  put("cheque-job", "j1");
  raw.exec("UPDATE private_resources SET deleted_at = 1 WHERE id = 't2'");  // hidden, yet still the bank's

  ASSERT_TRUE(database.delete_bank_cascade("b1"));

  for (const char* gone : {"bank/b1", "template/t1", "template/t2", "template-override/t1"}) {
    const std::string key = gone;
    EXPECT_FALSE(stored(key.substr(0, key.find('/')), key.substr(key.find('/') + 1))) << gone;
  }
  // Nine records were written and four are gone, leaving b2 with its template and override, the
  // payee and the cheque job.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources"), 5);
  EXPECT_TRUE(database.delete_bank_cascade("no-such-bank"));
}

TEST_F(ResourceCascade, FailureInsideBankCascadeLeavesEverythingAsBefore) {
  put("bank", "b1");
  put("template", "t1", "b1");
  put("template-override", "t1");
  // The trigger is stored in the file, so it also fires for the store's own connection. ABORT
  // undoes only the statement that failed; template rows deleted before it come back only if the
  // store rolls back its whole transaction.
  raw.exec("CREATE TRIGGER refuse_bank BEFORE DELETE ON private_resources WHEN old.resource_type = 'bank' "
           "BEGIN SELECT RAISE(ABORT, 'bank delete refused'); END");

  auto failed = database.delete_bank_cascade("b1");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "bank delete refused");
  EXPECT_TRUE(stored("bank", "b1"));
  EXPECT_TRUE(stored("template", "t1"));
  EXPECT_TRUE(stored("template-override", "t1"));

  // The transaction is over: the next write stands on its own.
  raw.exec("DROP TRIGGER refuse_bank");
  // A transaction left open by the failed cascade would show here, since the plain connection sees
  // committed rows only.
  put("payee", "after");
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM private_resources WHERE id = 'after'"), 1);
}

TEST_F(ResourceCascade, TemplateTakesItsOverrideAllOrNothing) {
  // No bank b1 exists in this test: a parent id is stored without checking that its record is
  // there.
  put("template", "t1", "b1");
  put("template-override", "t1");
  put("template", "t2", "b1");
  put("template-override", "t2");
  // The condition names t2 only, so the cascade for t1 succeeds with the trigger in place and the
  // one for t2 fails.
  raw.exec("CREATE TRIGGER refuse_override BEFORE DELETE ON private_resources "
           "WHEN old.resource_type = 'template-override' AND old.id = 't2' "
           "BEGIN SELECT RAISE(ABORT, 'override delete refused'); END");

  ASSERT_TRUE(database.delete_template_cascade("t1"));
  EXPECT_FALSE(stored("template", "t1"));
  EXPECT_FALSE(stored("template-override", "t1"));

  // The override's refusal has to keep the template too, so neither is left without the other.
  EXPECT_EQ(database.delete_template_cascade("t2").error(), "override delete refused");
  EXPECT_TRUE(stored("template", "t2"));
  EXPECT_TRUE(stored("template-override", "t2"));
}

}  // namespace
}  // namespace tolvane::private_server
