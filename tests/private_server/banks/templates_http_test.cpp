/*
 * Drives the cheque template and template override routes through the BanksHost fixture and checks
 * both the answers and the records left behind. The tests seed records with store(), send
 * requests, and compare the answers with what stored() or a later list returns, so a change that
 * answers well but saves wrongly still fails. The Templates tests run without a safety password,
 * while GuardedTemplates sets a verifier and template changes then need the password. Wrong
 * passwords are counted across the requests of a test, so the order of requests in the guarded
 * tests matters.
 */
#include <algorithm>
#include <regex>
#include <thread>

#include "private_server/banks/banks_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// Matches a lower-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
// or b. The tests use regex_match, so text before or after the UUID fails too.
const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
constexpr const char* image_key = "9c0d2e4f-6a8b-4c1d-9e2f-3a4b5c6d7e8f.png";
// Compared as a whole object, so a refused password must answer with exactly these two members.
// The hold-off answer further down has a different body.
const Json wrong_password = {{"code", "safety_password_invalid"}, {"error", "The safety password is incorrect."}};
const Json template_id_required = error_of("templateId is required.");

// The id goes into the query unescaped, so pass only ids that need no escaping. An empty one still
// sends the bankId key, with an empty value.
std::string templates_of(std::string_view bank) { return "/api/app/cheque-templates?bankId=" + std::string(bank); }
std::string override_of(std::string_view id) { return "/api/app/template-overrides?templateId=" + std::string(id); }

using Templates = BanksHost;

// An office whose template changes need the safety password.
struct GuardedTemplates : BanksHost {
  // GoogleTest constructs the fixture before it calls SetUp, so the verifier is already set when
  // SetUp runs.
  GuardedTemplates() { verifier = verifier_of(safety_password); }
};

TEST_F(Templates, AListHoldsOneBanksTemplatesNewestFirstWithImagesOnTheCallersAddress) {
  // An address unlike the one the request names, so an unchanged URL can be told from a rewritten
  // one.
  const std::string elsewhere = std::string("http://10.9.8.7:3584/assets/") + image_key;
  const Json catalog = {{"id", "t-cat"}, {"bankId", "b-1"}, {"source", "catalog"}, {"imageUrl", elsewhere},
                        {"originalImageUrl", elsewhere}, {"imageKey", image_key}};
  const Json mine = {{"id", "t-mine"}, {"bankId", "b-1"}, {"source", "user"}, {"imageUrl", elsewhere + "/more"}};
  store("template", catalog, "b-1");
  // The list is ordered by time of saving. The pause keeps the two saves apart, so that t-mine is
  // plainly the newer one.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  store("template", mine, "b-1");
  store("template", {{"id", "t-other"}, {"bankId", "b-2"}}, "b-2");
  store("template", {{"id", "t-orphan"}}, "");
  store("template", {{"id", "t-unparented"}});

  // The last argument is the address the caller used for the office. It comes back as the host and
  // port of the rewritten image URLs.
  const Json list = ok(get(templates_of("b-1"), host_device, "office.local:3584")).at("templates");
  ASSERT_EQ(ids_of(list), (std::vector<std::string>{"t-mine", "t-cat"}));
  EXPECT_EQ(list[0], mine) << "a URL with more after the key is answered as stored";
  const std::string moved = std::string("http://office.local:3584/assets/") + image_key;
  Json expected = catalog;
  expected["imageUrl"] = moved;
  expected["originalImageUrl"] = moved;
  EXPECT_EQ(list[1], expected);
  EXPECT_EQ(stored("template", "t-cat"), catalog) << "only the answer is rewritten";

  EXPECT_EQ(ok(get(templates_of("b-none"))), (Json{{"templates", Json::array()}}));
  // An empty bankId is a valid query. It finds the record stored under an empty parent, but not
  // t-unparented, which was stored with no parent at all.
  EXPECT_EQ(ids_of(ok(get(templates_of(""))).at("templates")), std::vector<std::string>{"t-orphan"});
  EXPECT_EQ(ids_of(ok(get(templates_of("b-1") + "&page=x")).at("templates")), (std::vector<std::string>{"t-mine", "t-cat"}))
      << "other keys are ignored";
}

TEST_F(Templates, AQueryWithoutExactlyOneIdIsRefusedBeforeTheGate) {
  // The key is case-sensitive, and a repeated key is refused even when both values are the same.
  const std::string refused[] = {"/api/app/cheque-templates", "/api/app/cheque-templates?bankid=b",
                                 "/api/app/cheque-templates?bankId=a&bankId=b", "/api/app/template-overrides",
                                 "/api/app/template-overrides?templateId=a&templateId=a"};
  for (const auto& path : refused) {
    // The request comes from a stranger's device, so a 400 here shows that the query is judged
    // before the device. The refusal is plain text, unlike the JSON errors of the other tests.
    const auto answer = get(path, stranger_device);
    EXPECT_EQ(answer.status, 400) << path;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << path;
  }
}

TEST_F(Templates, ASaveNamesItsRecordByIdThenTemplateIdElseANewUuid) {
  struct Case {
    const char* label;
    Json ids;
    std::optional<std::string> stored_as;  // none: a new UUID
  };
  // An id member decides alone once it is present: blank beside templateId t-5, it leads to a new
  // UUID and not to t-5. Blank means empty or only spaces, yet a usable id such as " t-4 " keeps
  // its spaces.
  const Case cases[] = {
      {"id alone", {{"id", "t-1"}}, "t-1"},
      {"templateId alone, as an edit sends it", {{"templateId", "t-2"}}, "t-2"},
      {"both, different", {{"id", "t-3"}, {"templateId", "t-other"}}, "t-3"},
      {"id with spaces kept", {{"id", " t-4 "}}, " t-4 "},
      {"neither", Json::object(), std::nullopt},
      {"blank templateId", {{"templateId", "  "}}, std::nullopt},
      {"numeric templateId", {{"templateId", 12}}, std::nullopt},
      {"blank id beside a templateId", {{"id", ""}, {"templateId", "t-5"}}, std::nullopt},
  };
  for (const char* method : {"POST", "PUT"}) {
    for (const auto& c : cases) {
      Json body = c.ids;
      // Sends source "catalog" on purpose, as the saved record must say "user" whatever the caller
      // claims.
      body.update({{"bankId", "b-1"}, {"name", "Leaf"}, {"source", "catalog"}});
      const Json saved = ok(send_json(method, "/api/app/cheque-templates", body)).at("template");
      const std::string id = saved.at("id");
      if (c.stored_as) {
        EXPECT_EQ(id, *c.stored_as) << method << " " << c.label;
      } else {
        EXPECT_TRUE(std::regex_match(id, uuid_v4)) << method << " " << c.label << ": " << id;
      }
      if (c.ids.contains("templateId") && !c.ids.contains("id")) {
        EXPECT_EQ(saved.at("templateId"), c.ids.at("templateId")) << "templateId is stored as sent";
      }
      EXPECT_EQ(saved.at("source"), "user") << c.label;
      // No case sends createdAt. In the PUT round t-1 to t-4 already exist from the POST round,
      // and the two times must still be equal, so the old createdAt is not carried over.
      EXPECT_EQ(saved.at("createdAt"), saved.at("updatedAt")) << c.label;
      EXPECT_EQ(stored("template", id), saved) << method << " " << c.label;
      // Records pile up over the rounds, so this asks whether the id is in the list, not whether
      // the list equals something.
      EXPECT_TRUE(std::ranges::count(ids_of(ok(get(templates_of("b-1"))).at("templates")), id)) << c.label;
    }
  }
}

TEST_F(Templates, ASaveReplacesTheWholeRecordAndMovesItToTheNamedBank) {
  store("template", {{"id", "t-cat"}, {"bankId", "b-1"}, {"source", "catalog"}, {"sortOrder", 3}, {"fontSize", 18}}, "b-1");
  // Leaves out sortOrder and fontSize, which must therefore vanish from the record, and sends a
  // createdAt, which must be kept as it is.
  const Json edit = {{"templateId", "t-cat"}, {"bankId", "b-2"}, {"name", "Edited"}, {"createdAt", "2021-05-06T07:08:09+00:00"}};
  const Json saved = ok(send_json("PUT", "/api/app/cheque-templates", edit)).at("template");
  // updatedAt can't be known beforehand, so it is taken from the answer itself. The comparison
  // still proves that it is there and that no other member is.
  EXPECT_EQ(saved, (Json{{"id", "t-cat"}, {"templateId", "t-cat"}, {"bankId", "b-2"}, {"name", "Edited"},
                         {"source", "user"}, {"createdAt", "2021-05-06T07:08:09+00:00"}, {"updatedAt", saved.at("updatedAt")}}));
  EXPECT_TRUE(ok(get(templates_of("b-1"))).at("templates").empty());
  EXPECT_EQ(ok(get(templates_of("b-2"))).at("templates"), Json::array({saved}));
}

TEST_F(Templates, ASaveWithoutABankStoresNothing) {
  const Json bank_required = error_of("bankId is required.");
  struct Case {
    Json body;
    Json error;
  };
  // bankId must be a string with something other than whitespace in it. A body that is no object
  // is refused for that first, even an array around a good object.
  const Case cases[] = {
      {{{"id", "t-1"}}, bank_required},
      {{{"id", "t-1"}, {"bankId", " \n"}}, bank_required},
      {{{"id", "t-1"}, {"bankId", 4}}, bank_required},
      {Json::array({{{"id", "t-1"}}}), error_of("A JSON object is required.")},
      {Json("t-1"), error_of("A JSON object is required.")},
  };
  for (const char* method : {"POST", "PUT"}) {
    for (const auto& c : cases) {
      const auto answer = send_json(method, "/api/app/cheque-templates", c.body);
      EXPECT_EQ(answer.status, 400) << c.body;
      EXPECT_EQ(json_of(answer), c.error) << c.body;
    }
  }
  EXPECT_EQ(stored("template", "t-1"), std::nullopt);
}

TEST_F(Templates, WithoutAVerifierNoPasswordIsNeededAndNoneIsStored) {
  // With no verifier the member isn't judged, so a number passes as well as text, but it must be
  // dropped before the record is saved.
  for (const Json& password : {Json("anything"), Json(""), Json(7)}) {
    const Json saved = ok(send_json("POST", "/api/app/cheque-templates",
                                    {{"id", "t-1"}, {"bankId", "b-1"}, {"safetyPassword", password}}))
                           .at("template");
    EXPECT_FALSE(saved.contains("safetyPassword"));
    EXPECT_FALSE(stored("template", "t-1")->contains("safetyPassword"));
  }
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-1"}})), (Json{{"success", true}}));
}

TEST_F(GuardedTemplates, EveryTemplateChangeNeedsTheSafetyPasswordFromAnyCaller) {
  const Json original = {{"id", "t-1"}, {"bankId", "b-1"}, {"name", "Original"}};
  store("template", original, "b-1");
  // Shares its id with the template, because a delete takes the override along. If it survives, no
  // refused DELETE got that far.
  store("template-override", {{"id", "t-1"}, {"templateId", "t-1"}});

  struct Offer {
    const char* label;
    std::optional<Json> password;  // none: no member
  };
  const Offer refused[] = {
      {"no password", std::nullopt},
      {"wrong password", Json("harbour-42")},
      {"trailing space", Json(std::string(safety_password) + " ")},
      {"as a number", Json(42)},
      {"null", Json(nullptr)},
  };
  const char* methods[] = {"POST", "PUT", "DELETE"};
  // Runs on across both devices, so five offers over three methods start the host at POST and the
  // paired device at DELETE. Each offer thus meets a different method on each device.
  size_t round = 0;
  for (const auto* device : {host_device, paired_device}) {
    for (const auto& offer : refused) {
      // A refused password wins over every other fault of the body.
      const char* method = methods[round++ % 3];
      // Both bodies are faulty by themselves: the DELETE lacks templateId and the others lack
      // bankId. A 403 in place of 400 shows that the password is checked first.
      Json body = std::string_view(method) == "DELETE" ? Json::object() : Json{{"id", "t-1"}, {"name", "Changed"}};
      if (offer.password) body["safetyPassword"] = *offer.password;
      const auto answer = send_json(method, "/api/app/cheque-templates", body, device);
      EXPECT_EQ(answer.status, 403) << device << " " << method << " " << offer.label;
      EXPECT_EQ(json_of(answer), wrong_password) << device << " " << method << " " << offer.label;
      // A right password (here with a body refused next) clears the count of wrong ones.
      EXPECT_EQ(send_json("DELETE", "/api/app/cheque-templates", {{"safetyPassword", safety_password}}, device).status,
                400);
    }
    // Without a verifier an array gets 400 for not being an object. Here the missing password is
    // noticed first.
    const auto array = send_json("POST", "/api/app/cheque-templates", Json::array(), device);
    EXPECT_EQ(array.status, 403) << "an array offers no password";
  }
  EXPECT_EQ(stored("template", "t-1"), original);
  EXPECT_TRUE(stored("template-override", "t-1"));

  // Overrides are not guarded.
  EXPECT_EQ(send_json("PUT", "/api/app/template-overrides", {{"templateId", "t-1"}, {"fontSize", 11}}).status, 200);

  // Names the record by templateId alone and goes through from the paired device, so the right
  // password is enough without being the host.
  const Json saved = ok(send_json("PUT", "/api/app/cheque-templates",
                                  {{"templateId", "t-1"}, {"bankId", "b-1"}, {"safetyPassword", safety_password}},
                                  paired_device))
                         .at("template");
  EXPECT_FALSE(saved.contains("safetyPassword"));
  EXPECT_EQ(stored("template", "t-1"), saved);

  const auto no_id = send_json("DELETE", "/api/app/cheque-templates", {{"safetyPassword", safety_password}});
  EXPECT_EQ(no_id.status, 400);
  EXPECT_EQ(json_of(no_id), template_id_required) << "with the right password the body is judged next";
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-1"}, {"safetyPassword", safety_password}})),
            (Json{{"success", true}}));
  EXPECT_EQ(stored("template", "t-1"), std::nullopt);
}

TEST_F(GuardedTemplates, RepeatedWrongPasswordsHoldTheDeviceOff) {
  store("template", {{"id", "t-1"}, {"bankId", "b-1"}, {"name", "Original"}}, "b-1");
  const Json locked = error_of("Too many wrong safety passwords. Wait a minute, then try again.");
  const auto try_password = [&](const char* device, std::string_view password) {
    return send_json("PUT", "/api/app/cheque-templates",
                     {{"id", "t-1"}, {"bankId", "b-1"}, {"name", "Changed"}, {"safetyPassword", password}}, device);
  };
  // Four wrong, then the right one: the count starts again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(try_password(paired_device, "guess").status, 403);
  // If this success did not clear the count, guess-1 below would be the fifth wrong password and
  // guess-2 would already get 429.
  EXPECT_EQ(try_password(paired_device, safety_password).status, 200);
  // The steps run in order and build on each other: five wrong passwords get a verdict, and the
  // sixth try is held off. With the host's one wrong guess that makes six verdicts, below the ten
  // that would hold off a whole address.
  const struct {
    const char* device;
    std::string_view password;
    int status;
  } steps[] = {
      {paired_device, "guess-1", 403}, {paired_device, "guess-2", 403}, {paired_device, "guess-3", 403},
      {paired_device, "guess-4", 403}, {paired_device, "guess-5", 403},
      {paired_device, "guess-6", 429},          // held off now
      {paired_device, safety_password, 429},    // even with the right password
      {host_device, "guess", 403},              // other devices are not
      {host_device, safety_password, 200},
  };
  for (const auto& step : steps) {
    const auto answer = try_password(step.device, step.password);
    EXPECT_EQ(answer.status, step.status) << step.device << " " << step.password;
    if (step.status == 429) {
      EXPECT_EQ(json_of(answer), locked);
    }
  }
}

TEST_F(Templates, DeletingATemplateTakesOnlyItsOwnOverrideAlong) {
  store("template", {{"id", "t-1"}, {"bankId", "b-1"}}, "b-1");
  store("template", {{"id", "t-2"}, {"bankId", "b-1"}}, "b-1");
  for (const auto* id : {"t-1", "t-2"}) store("template-override", {{"id", id}, {"templateId", id}});

  EXPECT_EQ(ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-1"}})), (Json{{"success", true}}));
  EXPECT_EQ(stored("template", "t-1"), std::nullopt);
  EXPECT_EQ(stored("template-override", "t-1"), std::nullopt);
  EXPECT_TRUE(stored("template", "t-2"));
  EXPECT_TRUE(stored("template-override", "t-2"));

  // Deleting an unknown template succeeds, so a client may repeat a delete without getting an
  // error.
  EXPECT_EQ(ok(send_json("DELETE", "/api/app/cheque-templates", {{"templateId", "t-never"}})), (Json{{"success", true}}));
  // Unlike a save, a delete does not accept id in place of templateId. The last body names t-2
  // that way, and t-2 must still be there at the end.
  for (const Json& body : {Json::object(), Json{{"templateId", ""}}, Json{{"templateId", false}}, Json{{"id", "t-2"}}}) {
    const auto answer = send_json("DELETE", "/api/app/cheque-templates", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), template_id_required) << body;
  }
  const auto array = send_json("DELETE", "/api/app/cheque-templates", Json::array());
  EXPECT_EQ(json_of(array), error_of("A JSON object is required."));
  EXPECT_TRUE(stored("template", "t-2"));
}

TEST_F(Templates, AnOverrideIsReadSavedReplacedAndDeletedByTemplateId) {
  // A missing override is answered with 200 and null, not with an error.
  EXPECT_EQ(ok(get(override_of("t-1"))), (Json{{"override", nullptr}}));

  const Json fields = Json::array({{{"key", "date"}, {"x", 0.7}, {"visible", true}}});
  const Json first = ok(send_json("PUT", "/api/app/template-overrides",
                                  {{"templateId", "t-1"}, {"fontSize", 14}, {"fields", fields}}))
                         .at("override");
  // No createdAt was sent, so it must equal updatedAt, and both are read from the answer.
  EXPECT_EQ(first, (Json{{"templateId", "t-1"}, {"fontSize", 14}, {"fields", fields},
                         {"createdAt", first.at("updatedAt")}, {"updatedAt", first.at("updatedAt")}}))
      << "no id and no source are added, and the template need not exist";
  EXPECT_EQ(ok(get(override_of("t-1"))), (Json{{"override", first}}));

  const Json second = ok(send_json("PUT", "/api/app/template-overrides",
                                   {{"templateId", "t-1"}, {"fontSize", 9}, {"createdAt", first.at("createdAt")}}))
                          .at("override");
  EXPECT_EQ(ok(get(override_of("t-1"))), (Json{{"override", second}}));
  EXPECT_FALSE(second.contains("fields")) << "a save replaces the override whole";

  // A save with an unusable templateId is not refused: it makes a new UUID, writes it into
  // templateId and stores the record under it. The delete below refuses such ids.
  for (const Json& id : {Json(nullptr), Json(" "), Json(3)}) {
    const Json made = ok(send_json("PUT", "/api/app/template-overrides", {{"templateId", id}, {"fontSize", 10}})).at("override");
    const std::string template_id = made.at("templateId");
    EXPECT_TRUE(std::regex_match(template_id, uuid_v4)) << template_id;
    EXPECT_EQ(stored("template-override", template_id), made);
  }
  for (const Json& body : {Json::array(), Json("t-1")}) {
    const auto answer = send_json("PUT", "/api/app/template-overrides", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), error_of("A JSON object is required.")) << body;
  }

  // The second round finds nothing left to delete and must still answer success.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ok(send_json("DELETE", "/api/app/template-overrides", {{"templateId", "t-1"}})), (Json{{"success", true}}));
  }
  EXPECT_EQ(ok(get(override_of("t-1"))), (Json{{"override", nullptr}}));
  // An array gets the templateId error here, whereas the template delete answers that a JSON
  // object is required.
  for (const Json& body : {Json::object(), Json{{"templateId", "\t"}}, Json::array()}) {
    const auto answer = send_json("DELETE", "/api/app/template-overrides", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), template_id_required) << body;
  }
}

}  // namespace
}  // namespace tolvane::private_server
