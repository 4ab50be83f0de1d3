/*
 * Drives the payee endpoints over HTTP against a host on loopback, and checks both the answers and
 * what reached the database. Requests are built by the fixture, sent from a chosen device and
 * parsed back, while a separate opening of the same data folder shows the stored records and lets
 * tests plant ones the endpoints would not accept. A test has to activate the host before it can
 * use payees, since until then requests are refused. The cases cover creating, listing, replacing
 * and deleting, then refusals of bad bodies and unknown devices, and last a failing database.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "private_server/api/handler_registry.hpp"
#include "private_server/database/listed_values.hpp"
#include "private_server/database/raw_database.hpp"
#include "private_server/server/test_host.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// The host is activated under this id and requests carry it unless a test names another device. It
// is compared with case: the same id in capitals is refused.
constexpr const char* host_device = "mac-PAYEES-HOST";
constexpr const char* path = "/api/app/payees";

// The three refusals share one code and differ only in their text. The first comes with status
// 401, the other two with 403.
const Json not_activated = {{"code", "registration_invalid"}, {"error", "Private host is not activated."}};
const Json not_paired = {{"code", "registration_invalid"}, {"error", "This workstation is not paired with the Private host."}};
const Json removed = {{"code", "registration_invalid"}, {"error", "This workstation has been removed from the Private host."}};

// Refusals of a bad body carry only a text, with no code member, unlike those of the device check
// above.
Json error_of(const char* message) { return Json{{"error", message}}; }

// The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant.
// Capital hex digits do not match, and a value that is not text is turned down before it is read
// as a string.
bool is_uuid_v4(const Json& id) {
  static const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return id.is_string() && std::regex_match(id.get<std::string>(), shape);
}

// Stored updatedAt columns have millisecond resolution; this keeps list order unambiguous.
void next_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

// The real Private host on loopback, not yet set up, with its storage at hand.
struct Payees : ::testing::Test {
  TestHost host{registered_handlers()};

  std::filesystem::path data_dir() const { return host.app_data.path / "private"; }
  // Opens the database anew on each call, so a check reads what is on disk and not what the host
  // says it stored.
  Database storage() const { return Database::initialize(data_dir()).value(); }

  // A missing answer is recorded as a failure, and an empty answer is returned so that the caller
  // can go on.
  HttpAnswer send(const std::string& request) {
    auto answer = send_once(host.port, request);
    if (!answer) ADD_FAILURE() << "no answer to " << request;
    return answer.value_or(HttpAnswer{});
  }
  // Sends `body` as JSON from `device` (none: no X-Device-Id header).
  HttpAnswer call(std::string_view method, const std::optional<Json>& body,
                  std::optional<std::string_view> device = host_device) {
    const std::string headers = device ? "X-Device-Id: " + std::string(*device) + "\r\n" : "";
    // Without a body the request is a GET whatever the method says, so POST, PUT and DELETE must
    // be given one.
    if (!body) return send(get_request(path, headers));
    return send(body_request(method, path, "application/json", support::to_compact_json(*body), headers));
  }
  Json ok(std::string_view method, const std::optional<Json>& body = std::nullopt) {
    const auto answer = call(method, body);
    EXPECT_EQ(answer.status, 200) << method << ": " << answer.body;
    return json_of(answer);
  }
  // Text that does not parse is recorded as a failure and comes back as null.
  Json json_of(const HttpAnswer& answer) {
    auto parsed = support::parse_json(answer.body);
    if (!parsed) ADD_FAILURE() << "not JSON: " << answer.body;
    return parsed.value_or(Json());
  }

  Json create(const Json& body) { return ok("POST", body).at("payee"); }
  Json listed() { return ok("GET").at("payees"); }
  // The value() call unwraps the read itself; the optional that remains is empty when no payee has
  // the id.
  std::optional<Json> stored(std::string_view id) { return storage().get_resource("payee", id).value(); }

  // Activation sends the device id inside the registration, with no device header. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void set_up_host() {
    const auto answer = send(body_request(
        "POST", "/api/private/activate", "application/json",
        support::to_compact_json(Json{{"registration", {{"deploymentMode", "private"}, {"deviceId", host_device}}}})));
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  // Writes the pairing record straight to storage, with the device id both as its key and as a
  // member, so a test can choose any status.
  void seed_workstation(std::string_view device, Json record) {
    record["deviceId"] = device;
    ASSERT_TRUE(storage().upsert_resource("workstation", device, std::nullopt, record));
  }
};

TEST_F(Payees, CreateStoresTheBodyAsSentWithItsIdentityAndTimes) {
  set_up_host();
  const Json body = {{"name", "  Dana Stone "}, {"phone", " 555 0100 "}, {"address", nullptr}, {"note", {{"x", 1}}}};
  const Json payee = create(body);
  EXPECT_TRUE(is_uuid_v4(payee.at("id"))) << payee;
  // No createdAt was sent, so one moment serves for both times.
  EXPECT_EQ(payee.at("createdAt"), payee.at("updatedAt"));
  EXPECT_TRUE(payee.at("updatedAt").get<std::string>().ends_with("+00:00")) << payee;
  Json expected = body;
  // Only the three members the host makes are copied from the answer; a difference in anything
  // else, added or lost, fails the comparison.
  for (const char* member : {"id", "createdAt", "updatedAt"}) expected[member] = payee.at(member);
  EXPECT_EQ(payee, expected) << "nothing trimmed, unknown members kept";
  EXPECT_EQ(stored(payee.at("id").get<std::string>()), payee);

  // A sent id stays as written; a sent createdAt stays whatever it holds.
  EXPECT_EQ(create({{"id", " p 1 "}, {"name", "Eve"}}).at("id"), " p 1 ");
  // An id of spaces counts as none and is replaced by a new one, though an id with other
  // characters keeps its spaces.
  EXPECT_TRUE(is_uuid_v4(create({{"id", "   "}, {"name", "Eve"}}).at("id")));
  // A null createdAt counts as sent, so no time is put in its place.
  EXPECT_EQ(create({{"name", "Eve"}, {"createdAt", nullptr}}).at("createdAt"), nullptr);

  // The host makes no duplicate check on create.
  const Json again = create(body);
  EXPECT_NE(again.at("id"), payee.at("id"));
  // Five creates and five payees: two with the first body and three called Eve, none merged.
  EXPECT_EQ(listed().size(), 5u);
}

TEST_F(Payees, ListShowsEveryPayeeMostRecentlyUpdatedFirst) {
  set_up_host();
  EXPECT_EQ(ok("GET"), (Json{{"payees", Json::array()}}));

  // An address that looks like an asset URL is a payee's own text, not re-pointed.
  const Json a = create({{"id", "a"}, {"name", "Ann"}, {"website", "http://192.168.1.20:3584/assets/x.png"}});
  // Without the pause two saves could share a millisecond, and their order in the list would not
  // be settled.
  next_millisecond();
  const Json b = create({{"id", "b"}, {"name", "Bo"}});
  next_millisecond();
  const Json c = create({{"id", "c"}, {"name", "Cy"}});
  next_millisecond();
  // Sends the record back as it was; only the update time changes, which is enough to move it from
  // last place to first.
  Json resave = a;
  resave["payeeId"] = "a";
  const Json a2 = ok("PUT", resave).at("payee");
  // A null payee would mean the name was taken. A payee's own name does not count against it.
  ASSERT_FALSE(a2.is_null());
  EXPECT_EQ(ok("GET"), (Json{{"payees", {a2, c, b}}}));
}

TEST_F(Payees, UpdateReplacesThePayeeWhole) {
  set_up_host();
  const Json original = create({{"id", "p1"}, {"name", "Dana"}, {"phone", "1"}, {"address", "Quay"}, {"note", "x"}});
  // Needed for the check below that the two createdAt times differ.
  next_millisecond();
  const Json updated = ok("PUT", Json{{"payeeId", "p1"}, {"name", "Dana Stone"}, {"phone", nullptr}}).at("payee");
  EXPECT_EQ(updated.at("createdAt"), updated.at("updatedAt")) << "no createdAt sent: the update's time";
  EXPECT_NE(updated.at("createdAt"), original.at("createdAt"));
  // Address and note were not sent and are gone, the null phone stays, and payeeId is not kept as
  // a member.
  EXPECT_EQ(updated, (Json{{"id", "p1"},
                           {"name", "Dana Stone"},
                           {"phone", nullptr},
                           {"createdAt", updated.at("createdAt")},
                           {"updatedAt", updated.at("updatedAt")}}));
  EXPECT_EQ(stored("p1"), updated);

  // A sent createdAt stays; the id is the payeeId, untrimmed, whatever id the body names.
  const Json kept = ok("PUT", Json{{"payeeId", "p1"}, {"id", "other"}, {"name", "Dana"}, {"createdAt", "then"}});
  EXPECT_EQ(kept.at("payee").at("id"), "p1");
  EXPECT_EQ(kept.at("payee").at("createdAt"), "then");
  EXPECT_FALSE(stored("other"));

  // An id that no payee has makes a new payee under it.
  const Json fresh = ok("PUT", Json{{"payeeId", " new "}, {"name", "Newcomer"}}).at("payee");
  EXPECT_EQ(fresh.at("id"), " new ");
  EXPECT_EQ(stored(" new "), fresh);
  // Only p1 and " new " exist: the update that named "other" in its body made no second payee.
  EXPECT_EQ(listed().size(), 2u);
}

TEST_F(Payees, UpdateAnswersNullWhenAnotherPayeeHasTheName) {
  set_up_host();
  create({{"id", "p-dana"}, {"name", "Dana Stone"}});
  create({{"id", "p-elodie"}, {"name", "\xc3\x89lodie"}});  // Élodie
  create({{"id", "p-sofia"}, {"name", "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91"}});  // ΣΟΦΙΑ
  // Only a record written outside the endpoints can hold a name that is no text.
  ASSERT_TRUE(storage().upsert_resource("payee", "p-number", std::nullopt, Json{{"id", "p-number"}, {"name", 42}}));
  // The payee most cases try to rename. Its phone is there for the last check of the test.
  create({{"id", "p-eve"}, {"name", "Eve"}, {"phone", "7"}});

  struct Case {
    const char* payee_id;
    const char* name;
    bool duplicate;
  };
  // The cases run in order against one store, and those that are no duplicate do rename p-eve.
  // Only the ends of a name are trimmed, so two spaces inside "Dana  Stone" make it a different
  // name from "Dana Stone".
  const Case cases[] = {
      {"p-eve", "  DANA STONE\t", true},
      {"p-eve", "\xc2\xa0" "dana stone\xe2\x80\x83", true},  // no-break space, em space
      {"p-eve", "\xc3\xa9LODIE", true},                       // éLODIE
      {"p-eve", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1", true},  // σοφια
      {"P-DANA", "Dana Stone", true},  // ids compare exactly: p-dana is another payee
      {"p-eve", "EVE", false},         // its own name in another case
      {"p-eve", "Elodie", false},      // an accent makes another name
      {"p-eve", "Dana  Stone", false},
      {"p-eve", "42", false},          // a stored name that is no text never matches
  };
  for (const auto& c : cases) {
    // Whole records are compared, times included, so a refused update may not even touch
    // updatedAt.
    const std::vector<Json> before = listed_values(storage().list_resources("payee").value());
    // A duplicate is still answered with status 200; only the null payee tells the caller that
    // nothing was saved.
    const Json answer = ok("PUT", Json{{"payeeId", c.payee_id}, {"name", c.name}});
    if (c.duplicate) {
      EXPECT_EQ(answer, (Json{{"payee", nullptr}})) << c.name;
      EXPECT_EQ(listed_values(storage().list_resources("payee").value()), before) << c.name << ": nothing stored";
    } else {
      EXPECT_EQ(answer.at("payee").at("name"), c.name);
      EXPECT_EQ(stored(c.payee_id).value().at("name"), c.name);
    }
  }
  EXPECT_FALSE(stored("p-eve").value().contains("phone")) << "an update replaces the record whole";
}

TEST_F(Payees, DeleteRemovesOnlyThatPayee) {
  set_up_host();
  create({{"id", "p1"}, {"name", "Ann"}});
  const Json kept = create({{"id", "p2"}, {"name", "Bo"}});
  // Deleting p1 twice, or an id that was never there, succeeds all the same. " p2" differs from p2
  // by one space and must not remove it.
  for (const char* id : {"p1", "p1", "never-there", " p2"}) {
    EXPECT_EQ(ok("DELETE", Json{{"payeeId", id}}), (Json{{"success", true}})) << id;
  }
  EXPECT_EQ(listed(), Json::array({kept}));
}

TEST_F(Payees, BadRequestsAreRefusedAndStoreNothing) {
  set_up_host();
  const Json existing = create({{"id", "p1"}, {"name", "Ann"}});
  const Json object_required = error_of("A JSON object is required.");
  const Json name_required = error_of("name is required.");
  const Json id_required = error_of("payeeId is required.");
  struct Case {
    const char* method;
    Json body;
    Json error;
  };
  // The expected errors fix the order of the checks. POST looks at the type of the body first,
  // then at the name. PUT looks for payeeId before the name, so an empty object or an array is
  // told that payeeId is missing.
  const Case cases[] = {
      {"POST", Json::array({{{"name", "Bo"}}}), object_required},
      {"POST", "Bo", object_required},
      {"POST", Json::object(), name_required},
      {"POST", {{"name", " \t\n"}}, name_required},
      {"POST", {{"name", 7}}, name_required},
      {"POST", {{"name", nullptr}, {"phone", "1"}}, name_required},
      {"PUT", {{"name", "Bo"}}, id_required},
      {"PUT", {{"payeeId", "  "}, {"name", "Bo"}}, id_required},
      {"PUT", {{"payeeId", 1}, {"name", "Bo"}}, id_required},
      {"PUT", Json::object(), id_required},
      {"PUT", Json::array({"p1", "Bo"}), id_required},
      {"PUT", {{"payeeId", "p1"}}, name_required},
      {"PUT", {{"payeeId", "p1"}, {"name", ""}}, name_required},
      {"DELETE", Json::object(), id_required},
      {"DELETE", {{"payeeId", ""}}, id_required},
      {"DELETE", {{"id", "p1"}}, id_required},
      {"DELETE", "p1", id_required},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.method, c.body);
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.body;
    EXPECT_EQ(json_of(answer), c.error) << c.method << " " << c.body;
  }
  // One comparison after all the cases is enough: a record stored or changed by one of them would
  // still show here.
  EXPECT_EQ(listed_values(storage().list_resources("payee").value()), std::vector<Json>{existing});

  // An empty body is the framework's refusal, before the handler looks for payeeId.
  const auto empty = send(body_request("DELETE", path, "application/json", "", "X-Device-Id: mac-PAYEES-HOST\r\n"));
  EXPECT_EQ(empty.status, 400);
  EXPECT_TRUE(empty.body.starts_with("Failed to parse the request body as JSON")) << empty.body;
}

TEST_F(Payees, OnlyTheHostAndPairedWorkstationsReachPayees) {
  struct Request {
    const char* method;
    std::optional<Json> body;
  };
  // One request for each method, all with valid bodies, so a refusal can only come from the device
  // check.
  const Request requests[] = {
      {"GET", std::nullopt},
      {"POST", Json{{"id", "intruder"}, {"name", "Mallory"}}},
      {"PUT", Json{{"payeeId", "p1"}, {"name", "Mallory"}}},
      {"DELETE", Json{{"payeeId", "p1"}}},
  };
  const auto expect_refused = [&](std::optional<std::string_view> device, const Json& refusal, int status) {
    for (const auto& r : requests) {
      const auto answer = call(r.method, r.body, device);
      EXPECT_EQ(answer.status, status) << r.method << " from " << device.value_or("nobody");
      EXPECT_EQ(json_of(answer), refusal) << r.method << " from " << device.value_or("nobody");
    }
  };

  // Before activation even the host's own device is turned away, with 401 and not 403.
  expect_refused(host_device, not_activated, 401);
  set_up_host();
  const Json original = create({{"id", "p1"}, {"name", "Ann"}});
  seed_workstation("mac-PAIRED", {{"status", "active"}});
  seed_workstation("mac-REVOKED", {{"status", "revoked"}});

  expect_refused("mac-NOBODY", not_paired, 403);
  expect_refused(std::nullopt, not_paired, 403);
  expect_refused("MAC-PAYEES-HOST", not_paired, 403);
  expect_refused("mac-REVOKED", removed, 403);
  EXPECT_EQ(listed_values(storage().list_resources("payee").value()), std::vector<Json>{original});
  // The gate comes before any look at the body.
  EXPECT_EQ(call("POST", Json::array(), "mac-NOBODY").status, 403);

  for (const char* device : {host_device, "mac-PAIRED"}) {
    // Only the status is checked, since the requests affect one another. The POST stores Mallory,
    // so the PUT of that name to p1 is answered with a null payee, and the second device deletes a
    // p1 that is already gone.
    for (const auto& r : requests) {
      const auto answer = call(r.method, r.body, device);
      EXPECT_EQ(answer.status, 200) << r.method << " from " << device << ": " << answer.body;
    }
  }
}

TEST_F(Payees, StorageFailuresAnswer500WithTheStorageText) {
  set_up_host();
  create({{"id", "p1"}, {"name", "Ann"}});
  RawDatabase raw(data_dir() / "tolvane-private.sqlite3");
  // The table is renamed under the running host through a second connection, so its next
  // statements fail inside SQLite.
  raw.exec("ALTER TABLE private_resources RENAME TO private_resources_away");

  // The bodies are valid, so each request passes the checks before storage and fails only there.
  const std::pair<const char*, std::optional<Json>> requests[] = {
      {"GET", std::nullopt},
      {"POST", Json{{"name", "Bo"}}},
      {"PUT", Json{{"payeeId", "p1"}, {"name", "Bo"}}},
      {"DELETE", Json{{"payeeId", "p1"}}},
  };
  for (const auto& [method, body] : requests) {
    const auto answer = call(method, body);
    EXPECT_EQ(answer.status, 500) << method;
    const Json error = json_of(answer);
    // A registration refusal would carry a code; its absence shows that the error came from
    // storage.
    EXPECT_FALSE(error.contains("code")) << error;
    EXPECT_NE(error.value("error", "").find("no such table: private_resources"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tolvane::private_server
