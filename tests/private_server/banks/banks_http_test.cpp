/*
 * Checks the bank endpoints over HTTP: the gate in front of them, creating, updating, deleting and
 * listing. Records are seeded either through the endpoints or directly into storage, and the
 * answers are then compared with what storage holds afterwards. Templates and their overrides come
 * in where banks depend on them: deleting a bank removes them, may need the safety password
 * because of them, and the list counts a bank's templates at the moment it is asked. The list also
 * rewrites logo URLs to the address the caller used, without changing the stored record.
 */
#include <map>
#include <regex>
#include <thread>

#include "private_server/banks/banks_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// Used with regex_match, so the whole id has to fit. The fixed 4 and the [89ab] are the version
// and variant digits of a random UUID.
const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
// Has the form of an uploaded asset's key, a UUID with an extension, so that URLs ending in it can
// be recognised as pointing into the assets folder.
constexpr const char* logo_key = "5d1f7a3e-2b4c-4d6e-8f90-a1b2c3d4e5f6.png";

using Banks = BanksHost;

// A bank as listed: the counts are those of its stored templates.
Json with_counts(Json bank, int all, int custom) {
  // The bank is taken by value, so the caller's record stays as it was. The two members are added
  // when missing and replaced when present.
  bank["templateCount"] = all;
  bank["customTemplateCount"] = custom;
  return bank;
}

// The order matters when the table is run for a paired workstation. The DELETE of bank-user comes
// before the template requests, which name that bank and its template and must still be answered
// with 200.
const GuardedRequest guarded_routes[] = {
    {"GET", "/api/app/banks", std::nullopt},
    {"POST", "/api/app/banks", Json{{"id", "bank-new"}, {"name", "New"}}},
    {"PUT", "/api/app/banks", Json{{"id", "bank-user"}, {"name", "Renamed"}}},
    {"DELETE", "/api/app/banks", Json{{"bankId", "bank-user"}}},
    {"GET", "/api/app/cheque-templates?bankId=bank-user", std::nullopt},
    {"POST", "/api/app/cheque-templates", Json{{"id", "tpl-new"}, {"bankId", "bank-user"}}},
    {"PUT", "/api/app/cheque-templates", Json{{"templateId", "tpl-user"}, {"bankId", "bank-user"}}},
    {"DELETE", "/api/app/cheque-templates", Json{{"templateId", "tpl-user"}}},
    {"GET", "/api/app/template-overrides?templateId=tpl-user", std::nullopt},
    {"PUT", "/api/app/template-overrides", Json{{"templateId", "tpl-new"}, {"fontSize", 12}}},
    {"DELETE", "/api/app/template-overrides", Json{{"templateId", "tpl-user"}}},
};

// Seeds one bank, template and override that the table's requests would change or delete, then
// compares them with storage after the refusals. The refused callers go first because the paired
// workstation's requests really do alter these records.
TEST_F(Banks, EveryBankTemplateAndOverrideRouteRunsTheGateFirst) {
  const Json bank = {{"id", "bank-user"}, {"name", "Mine"}, {"source", "user"}};
  const Json cheque = {{"id", "tpl-user"}, {"bankId", "bank-user"}};
  const Json override_record = {{"id", "tpl-user"}, {"templateId", "tpl-user"}};
  store("bank", bank);
  store("template", cheque, "bank-user");
  store("template-override", override_record);

  expect_gate_refuses(guarded_routes);
  EXPECT_EQ(stored("bank", "bank-user"), bank) << "refused requests write nothing";
  EXPECT_EQ(stored("template", "tpl-user"), cheque);
  EXPECT_EQ(stored("template-override", "tpl-user"), override_record);
  // The table also tries to create records with these ids, so their absence shows that the refused
  // POST and PUT requests had no effect.
  EXPECT_EQ(stored("bank", "bank-new"), std::nullopt);
  EXPECT_EQ(stored("template", "tpl-new"), std::nullopt);
  EXPECT_EQ(stored("template-override", "tpl-new"), std::nullopt);

  // A paired workstation is served like the host computer.
  expect_paired_workstation_served(guarded_routes);
}

TEST_F(Banks, BeforeSetUpEveryRouteAnswersNotActivated) { expect_not_activated_before_set_up(guarded_routes); }

// Host-owned members are set by the server whatever the client sends, while other members, unknown
// ones included, are stored as sent.
TEST_F(Banks, CreatingStoresAnActiveEmptyUserBank) {
  struct Case {
    const char* label;
    Json body;
    Json expected;  // members the stored bank must hold
  };
  // Being present is what counts for sortOrder and createdAt, not having a useful value: null is
  // kept as null, and only a missing sortOrder becomes 0. An id with spaces around it is kept
  // exactly, since it is not blank.
  const Case cases[] = {
      {"client values of host members are replaced",
       {{"id", "b-1"}, {"name", "Harbour"}, {"active", false}, {"isUserBank", false}, {"templateCount", 5},
        {"customTemplateCount", 3}, {"source", "catalog"}, {"logoKey", logo_key}, {"extra", {{"kept", true}}}},
       {{"id", "b-1"}, {"name", "Harbour"}, {"active", true}, {"isUserBank", true}, {"templateCount", 0},
        {"customTemplateCount", 0}, {"source", "user"}, {"sortOrder", 0}, {"logoKey", logo_key},
        {"extra", {{"kept", true}}}}},
      {"sortOrder null stays null", {{"id", "b-2"}, {"sortOrder", nullptr}}, {{"sortOrder", nullptr}}},
      {"sortOrder sent stays", {{"id", "b-3"}, {"sortOrder", "7"}}, {{"sortOrder", "7"}}},
      {"id with spaces kept untrimmed", {{"id", " b-4 "}}, {{"id", " b-4 "}}},
      {"createdAt sent is kept", {{"id", "b-5"}, {"createdAt", "2020-01-02T03:04:05+00:00"}},
       {{"createdAt", "2020-01-02T03:04:05+00:00"}}},
      {"createdAt null is kept", {{"id", "b-6"}, {"createdAt", nullptr}}, {{"createdAt", nullptr}}},
  };
  for (const auto& c : cases) {
    const Json bank = ok(send_json("POST", "/api/app/banks", c.body)).at("bank");
    for (const auto& [member, value] : c.expected.items()) EXPECT_EQ(bank.at(member), value) << c.label << ": " << member;
    EXPECT_EQ(stored("bank", bank.at("id").get<std::string>()), bank) << c.label << ": the answer is what was stored";
    const std::string updated = bank.at("updatedAt");
    EXPECT_TRUE(updated.ends_with("+00:00")) << updated;
    // When the client sends no createdAt, both times come from the same moment, so they must be
    // equal as text.
    if (!c.body.contains("createdAt")) {
      EXPECT_EQ(bank.at("createdAt"), updated) << c.label;
    }
  }

  // An id that is empty, blank or not text is replaced by a new UUID instead of being refused. An
  // update with such an id gets 400.
  for (const Json& id : {Json(""), Json("   "), Json(42), Json(nullptr)}) {
    const Json bank = ok(send_json("POST", "/api/app/banks", {{"id", id}, {"name", "Fresh"}})).at("bank");
    const std::string made = bank.at("id");
    EXPECT_TRUE(std::regex_match(made, uuid_v4)) << made;
    EXPECT_EQ(stored("bank", made), bank);
  }

  // The new record replaces the old one as a whole. "extra" was stored by the first case and not
  // sent this time, so it must be gone, which a merge would not achieve.
  ok(send_json("POST", "/api/app/banks", {{"id", "b-1"}, {"name", "Again"}}));
  EXPECT_EQ(stored("bank", "b-1")->at("name"), "Again") << "the same id replaces the bank";
  EXPECT_FALSE(stored("bank", "b-1")->contains("extra"));
}

// The logo counts as two members, logoUrl and logoKey, so four members can change. Other members
// sent are dropped without an error.
TEST_F(Banks, UpdatingChangesOnlyNameDescriptionAndLogo) {
  const Json original = {{"id", "b-user"}, {"name", "Old"}, {"description", "d"}, {"logoUrl", "http://x/assets/a.png"},
                         {"logoKey", "a.png"}, {"source", "user"}, {"active", true}, {"isUserBank", true},
                         {"templateCount", 2}, {"customTemplateCount", 1}, {"sortOrder", 4},
                         {"createdAt", "2020-01-01T00:00:00+00:00"}, {"updatedAt", "2020-01-01T00:00:00+00:00"}};
  struct Case {
    const char* label;
    Json body;
    Json changes;  // members that differ from the original afterwards, updatedAt aside
  };
  // A member sent as null is written as null, while a member left out keeps its old value. An
  // update with nothing but the id still succeeds and renews updatedAt.
  const Case cases[] = {
      {"only the id renews updatedAt alone", {{"id", "b-user"}}, Json::object()},
      {"all four members, null included",
       {{"id", "b-user"}, {"name", nullptr}, {"description", "New"}, {"logoUrl", "http://h/assets/b.png"}, {"logoKey", "b.png"}},
       {{"name", nullptr}, {"description", "New"}, {"logoUrl", "http://h/assets/b.png"}, {"logoKey", "b.png"}}},
      {"host members sent are ignored",
       {{"id", "b-user"}, {"name", "N"}, {"isUserBank", false}, {"templateCount", 9}, {"source", "catalog"},
        {"active", false}, {"sortOrder", 1}, {"createdAt", "x"}, {"customTemplateCount", 5}, {"other", 1}},
       {{"name", "N"}}},
  };
  for (const auto& c : cases) {
    // Puts the original back for each case, because the previous case has changed the stored bank.
    store("bank", original);
    const Json bank = ok(send_json("PUT", "/api/app/banks", c.body)).at("bank");
    // The expected bank is the original overlaid with the changes. updatedAt cannot be foretold,
    // so it is taken from the answer and checked separately to differ from the old one.
    Json expected = original;
    expected.update(c.changes);
    expected["updatedAt"] = bank.at("updatedAt");
    EXPECT_NE(bank.at("updatedAt"), original.at("updatedAt")) << c.label;
    EXPECT_EQ(bank, expected) << c.label;
    EXPECT_EQ(stored("bank", "b-user"), bank) << c.label;
  }
}

// The refusals follow an order: a usable id first (400), then an existing bank (404), then a bank
// that may be edited (403).
TEST_F(Banks, RefusedUpdatesWriteNothing) {
  const Json catalog = {{"id", "b-cat"}, {"name", "Catalog"}, {"source", "catalog"}, {"updatedAt", "2020-01-01T00:00:00+00:00"}};
  // Only a source of exactly "user" makes a bank editable. A missing source and "User" with a
  // capital are both treated like a catalog bank.
  const Json sourceless = {{"id", "b-none"}, {"name", "No source"}};
  const Json user_in_capitals = {{"id", "b-caps"}, {"source", "User"}};
  for (const auto& bank : {catalog, sourceless, user_in_capitals}) store("bank", bank);

  struct Case {
    const char* label;
    Json body;
    int status;
    Json error;
  };
  const Json id_required = error_of("id is required.");
  // The id is checked for being blank but is looked up untrimmed, so " b-cat" finds no bank and
  // gives 404, not the 403 that "b-cat" gets.
  const Case cases[] = {
      {"no id", {{"name", "x"}}, 400, id_required},
      {"blank id", {{"id", " \t"}}, 400, id_required},
      {"numeric id", {{"id", 7}}, 400, id_required},
      {"array body", Json::array({1}), 400, id_required},
      {"unknown bank", {{"id", "b-missing"}, {"name", "x"}}, 404, error_of("Bank not found.")},
      {"untrimmed id is another bank", {{"id", " b-cat"}, {"name", "x"}}, 404, error_of("Bank not found.")},
      {"catalog bank", {{"id", "b-cat"}, {"name", "x"}}, 403, error_of("Catalog banks cannot be edited.")},
      {"bank without source", {{"id", "b-none"}, {"name", "x"}}, 403, error_of("Catalog banks cannot be edited.")},
      {"source other than user", {{"id", "b-caps"}, {"name", "x"}}, 403, error_of("Catalog banks cannot be edited.")},
  };
  for (const auto& c : cases) {
    const auto answer = send_json("PUT", "/api/app/banks", c.body);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(json_of(answer), c.error) << c.label;
  }
  EXPECT_EQ(stored("bank", "b-cat"), catalog);
  EXPECT_EQ(stored("bank", "b-none"), sourceless);
  EXPECT_EQ(stored("bank", "b-caps"), user_in_capitals);
  EXPECT_EQ(stored("bank", "b-missing"), std::nullopt);
}

TEST_F(Banks, CreatingRefusesABodyThatIsNotAnObject) {
  // Covers an array, a text, a number and null, which are all valid JSON. The refusal is therefore
  // about the kind of value and not about parsing.
  for (const Json& body : {Json::array(), Json("bank"), Json(3), Json(nullptr)}) {
    const auto answer = send_json("POST", "/api/app/banks", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), error_of("A JSON object is required.")) << body;
  }
  EXPECT_TRUE(storage().list_resources("bank").value().empty());
}

// The deleted bank has two templates, each with an override. A second bank with its own template
// and override shows that the deletion goes no further.
TEST_F(Banks, DeletingABankTakesItsTemplatesAndTheirOverridesAlong) {
  store("bank", {{"id", "b-a"}, {"source", "catalog"}});
  store("bank", {{"id", "b-b"}, {"source", "user"}});
  const std::pair<const char*, const char*> templates[] = {{"t-a1", "b-a"}, {"t-a2", "b-a"}, {"t-b1", "b-b"}};
  for (const auto& [id, bank] : templates) {
    // The template is stored under its bank as parent, but the override has no parent. Only the id
    // it shares with the template links it to the bank.
    store("template", {{"id", id}, {"bankId", bank}}, bank);
    store("template-override", {{"id", id}, {"templateId", id}});
  }
  // This override has no template at all. It must survive, so the deletion cannot simply clear out
  // overrides whose template is absent.
  store("template-override", {{"id", "t-loose"}, {"templateId", "t-loose"}});

  EXPECT_EQ(ok(send_json("DELETE", "/api/app/banks", {{"bankId", "b-a"}})), (Json{{"success", true}}));
  for (const auto* gone : {"t-a1", "t-a2"}) {
    EXPECT_EQ(stored("template", gone), std::nullopt) << gone;
    EXPECT_EQ(stored("template-override", gone), std::nullopt) << gone;
  }
  EXPECT_EQ(stored("bank", "b-a"), std::nullopt) << "catalog banks are deleted like user banks";
  EXPECT_TRUE(stored("bank", "b-b"));
  EXPECT_TRUE(stored("template", "t-b1"));
  EXPECT_TRUE(stored("template-override", "t-b1"));
  EXPECT_TRUE(stored("template-override", "t-loose"));

  // Deleting a bank that does not exist is a success, so the request can be repeated.
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/banks", {{"bankId", "b-never"}})), (Json{{"success", true}}));
  // The member must be named bankId: a body with "id" is refused even though b-b exists, and that
  // bank is checked to be still there afterwards.
  for (const Json& body : {Json::object(), Json{{"bankId", "  "}}, Json{{"bankId", 5}}, Json{{"id", "b-b"}}, Json::array()}) {
    const auto answer = send_json("DELETE", "/api/app/banks", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), error_of("bankId is required.")) << body;
  }
  EXPECT_TRUE(stored("bank", "b-b"));
}

// An office whose template changes need the safety password.
struct GuardedBanks : BanksHost {
  // GoogleTest constructs the fixture before it calls SetUp, so the verifier is in place when
  // set_up builds the activation profile.
  GuardedBanks() { verifier = verifier_of(safety_password); }
};

TEST_F(GuardedBanks, DeletingABankWithTemplatesNeedsTheSafetyPassword) {
  const Json refused = {{"code", "safety_password_invalid"}, {"error", "The safety password is incorrect."}};
  store("bank", {{"id", "b-full"}, {"source", "user"}});
  store("bank", {{"id", "b-empty"}, {"source", "user"}});
  store("template", {{"id", "t-1"}, {"bankId", "b-full"}}, "b-full");

  // The host computer is asked for the password just like the paired workstation.
  for (const auto* device : {host_device, paired_device}) {
    // A missing password, a null one and one that differs only in the case of its first letter all
    // get the same answer.
    for (const Json& body : {Json{{"bankId", "b-full"}}, Json{{"bankId", "b-full"}, {"safetyPassword", "harbour-42"}},
                             Json{{"bankId", "b-full"}, {"safetyPassword", nullptr}}}) {
      const auto answer = send_json("DELETE", "/api/app/banks", body, device);
      EXPECT_EQ(answer.status, 403) << device << " " << body;
      EXPECT_EQ(json_of(answer), refused) << device << " " << body;
    }
  }
  EXPECT_TRUE(stored("bank", "b-full"));
  EXPECT_TRUE(stored("template", "t-1"));

  // A bank without templates takes nothing guarded with it.
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/banks", {{"bankId", "b-empty"}})), (Json{{"success", true}}));
  EXPECT_EQ(stored("bank", "b-empty"), std::nullopt);

  // The right password from a paired workstation is enough; the deletion does not have to come
  // from the host computer.
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/banks", {{"bankId", "b-full"}, {"safetyPassword", safety_password}}, paired_device)),
            (Json{{"success", true}}));
  EXPECT_EQ(stored("bank", "b-full"), std::nullopt);
  EXPECT_EQ(stored("template", "t-1"), std::nullopt);
}

TEST_F(Banks, TheListHoldsEveryBankNewestFirstWithLogosOnTheCallersAddress) {
  const std::string elsewhere = std::string("http://10.1.2.3:3584/assets/") + logo_key;
  // Two URLs should be rewritten, one at the top level and one in a nested object. The other two
  // should not: one lies on another server outside /assets/, and one has a query after the key.
  // The first bank is inactive and must be listed all the same.
  const Json banks[] = {
      {{"id", "b-catalog"}, {"source", "catalog"}, {"active", false}, {"logoUrl", elsewhere}},
      {{"id", "b-remote"}, {"source", "user"}, {"logoUrl", "https://cdn.example.test/logo.png"}},
      {{"id", "b-query"}, {"source", "user"}, {"logoUrl", elsewhere + "?v=2"}},
      {{"id", "b-nested"}, {"source", "user"}, {"brand", {{"art", {{"companyLogoUrl", elsewhere}}}}}},
  };
  for (const auto& bank : banks) {
    store("bank", bank);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct update times
  }

  struct Case {
    std::optional<std::string_view> host_header;
    std::string address;
  };
  const Case cases[] = {
      {"192.168.1.20:3584", "192.168.1.20:3584"},
      {"[fe80::1]:3584", "[fe80::1]:3584"},
      {"office_host:3584", "127.0.0.1:3584"},
      {std::nullopt, "127.0.0.1:3584"},
  };
  for (const auto& c : cases) {
    const Json list = ok(get("/api/app/banks", host_device, c.host_header)).at("banks");
    // The list runs from the latest update to the earliest, so it is the banks array reversed:
    // list[3] is banks[0] and list[0] is banks[3]. The checks below rely on this order, which is
    // why a mismatch ends the test here.
    ASSERT_EQ(ids_of(list), (std::vector<std::string>{"b-nested", "b-query", "b-remote", "b-catalog"}));
    const std::string moved = "http://" + c.address + "/assets/" + logo_key;
    EXPECT_EQ(list[3].at("logoUrl"), moved) << c.address;
    EXPECT_EQ(list[2], with_counts(banks[1], 0, 0)) << "a URL outside the assets folder is answered as stored";
    EXPECT_EQ(list[1], with_counts(banks[2], 0, 0)) << "a URL with more after the key is answered as stored";
    EXPECT_EQ(list[0]["brand"]["art"]["companyLogoUrl"], moved) << c.address;
  }
  EXPECT_EQ(stored("bank", "b-catalog"), banks[0]) << "only the answer is rewritten";
}

TEST_F(Banks, TheListCountsEachBanksTemplatesAsTheyAreStoredNow) {
  const Json created = ok(send_json("POST", "/api/app/banks", {{"id", "b-user"}, {"name", "Mine"}})).at("bank");
  // The stored counts are deliberately wrong, 7 and 0, so an answer that merely repeated them
  // would fail.
  const Json catalog = {{"id", "b-cat"}, {"source", "catalog"}, {"templateCount", 7}, {"customTemplateCount", 0},
                        {"logoUrl", std::string("http://10.1.2.3:3584/assets/") + logo_key}};
  store("bank", catalog);
  store("bank", {{"id", "b-none"}, {"source", "user"}});
  // These two are stored with the source "catalog", so they add to templateCount but not to
  // customTemplateCount.
  for (const auto* id : {"t-cat-1", "t-cat-2"}) store("template", {{"id", id}, {"bankId", "b-cat"}, {"source", "catalog"}}, "b-cat");
  // Templates created through the endpoint count as custom, even in a catalog bank. b-cat
  // therefore has 2 + 1 = 3 templates, of which 1 is custom.
  for (const auto& [id, bank] : {std::pair{"t-mine", "b-user"}, std::pair{"t-own", "b-cat"}}) {
    ok(send_json("POST", "/api/app/cheque-templates", {{"id", id}, {"bankId", bank}, {"name", id}}));
  }

  // Keyed by bank id, so the comparison does not depend on the order of the list.
  const auto counts = [&] {
    std::map<std::string, std::pair<Json, Json>> by_bank;
    // The answer is held in a variable because at() returns a reference into it. Looping directly
    // over a temporary's member could leave that reference dangling.
    const Json answer = ok(get("/api/app/banks"));
    for (const Json& bank : answer.at("banks")) {
      by_bank[bank.at("id")] = {bank.at("templateCount"), bank.at("customTemplateCount")};
    }
    return by_bank;
  };
  using Counts = std::map<std::string, std::pair<Json, Json>>;
  // b-none was stored without any count members and is still listed with zeros.
  EXPECT_EQ(counts(), (Counts{{"b-user", {1, 1}}, {"b-cat", {3, 1}}, {"b-none", {0, 0}}}));

  // Only the counts differ from the stored records; the logo still points at the caller.
  std::map<std::string, Json> listed;
  const Json answer = ok(get("/api/app/banks", host_device, "192.168.1.20:3584"));
  for (const Json& bank : answer.at("banks")) listed[bank.at("id")] = bank;
  // Both changes the list makes are applied to the stored record here: the live counts 3 and 1,
  // and the logo on the caller's address. Comparing the whole object shows that nothing else
  // differs.
  Json expected = with_counts(catalog, 3, 1);
  expected["logoUrl"] = std::string("http://192.168.1.20:3584/assets/") + logo_key;
  EXPECT_EQ(listed["b-cat"], expected);
  EXPECT_EQ(listed["b-user"], with_counts(created, 1, 1));

  // Removes one custom and one catalog template. b-user drops to 0 and 0, while b-cat goes from 3
  // to 2 and keeps its 1 custom template.
  ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-mine"}}));
  ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-cat-1"}}));
  EXPECT_EQ(counts(), (Counts{{"b-user", {0, 0}}, {"b-cat", {2, 1}}, {"b-none", {0, 0}}}));
  EXPECT_EQ(stored("bank", "b-cat"), catalog) << "the counts are answered, never written";
  EXPECT_EQ(stored("bank", "b-user"), created);
}

}  // namespace
}  // namespace tolvane::private_server
