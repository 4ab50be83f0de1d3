/*
 * Saves, lists and deletes chequebooks over HTTP and compares each reply with the record read
 * straight from storage. That double look separates what a reply adds, namely the joined bank and
 * template and the re-pointed asset URLs, from what is really kept. Most tests go through the
 * fixture's save helper, which also demands a successful answer, while refused requests are sent
 * directly. Tests that depend on time order sleep between saves.
 */
#include "private_server/chequebooks/cheques_host.hpp"
#include "private_server/database/listed_values.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using Chequebooks = ChequesHost;

constexpr const char* logo_key = "5d1f7a3e-2b4c-4d6e-8f90-a1b2c3d4e5f6.png";
constexpr const char* image_key = "0b6a0c9e-7d1e-4f2a-9c3b-1e2d3c4b5a69.png";

std::string asset_url(std::string_view address, std::string_view key) {
  return "http://" + std::string(address) + "/assets/" + std::string(key);
}

TEST_F(Chequebooks, SaveStoresTheBodyWholeUnderItsId) {
  // The host checks no range: what the form would refuse is stored as sent.
  const Json body = {{"bankId", " bank-1 "}, {"templateId", "tpl-1"},          {"accountNumber", " 0042 "},
                     {"startingChequeNumber", 50}, {"endingChequeNumber", 10}, {"note", {{"x", nullptr}}}};
  const Json created = save_chequebook(body);
  EXPECT_TRUE(is_uuid_v4(created.at("id"))) << created;
  EXPECT_EQ(created.at("createdAt"), created.at("updatedAt"));
  // Built from the sent body plus the three members the host adds, so the equality also proves
  // that nothing else was added, trimmed or dropped: the spaces in bankId, the reversed number
  // range and the nested null must all survive.
  Json expected = body;
  for (const char* member : {"id", "createdAt", "updatedAt"}) expected[member] = created.at(member);
  EXPECT_EQ(created, expected);
  EXPECT_EQ(stored("chequebook", created.at("id").get<std::string>()), created);

  struct Case {
    const char* what;
    Json identity;           // members added to a valid body
    std::optional<std::string> id;  // the record's id; none: a new UUID
  };
  const Case cases[] = {
      {"chequebookId names the record over id", {{"chequebookId", "cb-1"}, {"id", "other"}}, "cb-1"},
      {"chequebookId kept untrimmed", {{"chequebookId", " cb 2 "}}, " cb 2 "},
      {"blank chequebookId", {{"chequebookId", "  "}, {"id", "other"}}, std::nullopt},
      {"numeric chequebookId keeps the id", {{"chequebookId", 7}, {"id", "own"}}, "own"},
      {"numeric chequebookId alone", {{"chequebookId", 7}}, std::nullopt},
      {"id of only spaces", {{"id", "   "}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both methods must choose the id the same way. Where the case names an id, the PUT replaces
    // the record the POST has just stored; where it names none, each request gets its own UUID.
    for (const char* method : {"POST", "PUT"}) {
      Json sent = {{"bankId", "bank-1"}, {"templateId", "tpl-1"}};
      // Merges the case's identity members into a body built afresh on each pass, so no id leaks
      // from one request into the next.
      sent.update(c.identity);
      const Json saved = save_chequebook(sent, method);
      if (c.id) {
        EXPECT_EQ(saved.at("id"), *c.id) << c.what;
      } else {
        EXPECT_TRUE(is_uuid_v4(saved.at("id"))) << c.what << ": " << saved;
      }
      // chequebookId stays in the record as an ordinary member exactly as sent, even when it is
      // blank or a number and so did not name the record. It is not added when the body lacks it.
      EXPECT_EQ(saved.contains("chequebookId"), c.identity.contains("chequebookId")) << c.what;
      if (c.identity.contains("chequebookId")) {
        EXPECT_EQ(saved.at("chequebookId"), c.identity.at("chequebookId")) << c.what;
      }
      EXPECT_EQ(stored("chequebook", saved.at("id").get<std::string>()), saved) << c.what;
    }
  }
  EXPECT_FALSE(stored("chequebook", "other")) << "the id of a body that names chequebookId is dropped";
}

TEST_F(Chequebooks, AnUpdateReplacesTheRecordAndTakesANewCreatedAtUnlessSent) {
  const Json original = save_chequebook({{"bankId", "b"}, {"templateId", "t"}, {"accountNumber", "1"}, {"chequeLeafCount", 25}});
  const std::string id = original.at("id").get<std::string>();
  // Without the pause both saves could get the same timestamp, and the strict comparison of
  // createdAt below would fail now and then.
  next_millisecond();
  const Json updated = save_chequebook({{"chequebookId", id}, {"bankId", "b"}, {"templateId", "t2"}}, "PUT");
  EXPECT_EQ(updated.at("id"), id);
  EXPECT_EQ(updated.at("createdAt"), updated.at("updatedAt"));
  // The stamps are compared as text, which relies on their text order being their time order.
  EXPECT_GT(updated.at("createdAt").get<std::string>(), original.at("createdAt").get<std::string>());
  EXPECT_FALSE(updated.contains("chequeLeafCount")) << "replaced whole";
  EXPECT_EQ(stored("chequebook", id), updated);

  // A createdAt of null still counts as sent: the presence of the member decides whether the host
  // stamps it, not its value.
  const Json kept = save_chequebook({{"chequebookId", id}, {"bankId", "b"}, {"templateId", "t"}, {"createdAt", nullptr}}, "PUT");
  EXPECT_EQ(kept.at("createdAt"), nullptr);
  // Three saves under one id must leave a single record.
  EXPECT_EQ(chequebooks().size(), 1u);
}

TEST_F(Chequebooks, ChequebooksCarryTheirCurrentBankAndTemplate) {
  const Json bank = {{"id", "bank-1"}, {"name", "Harbour Bank"}, {"logoUrl", asset_url("10.0.0.5:3584", logo_key)}};
  const Json cheque_template = {
      {"id", "tpl-1"}, {"bankId", "bank-1"}, {"name", "Classic"}, {"imageUrl", asset_url("10.0.0.5:3584", image_key)}};
  store("bank", bank);
  store("template", cheque_template, "bank-1");
  // Takes the record by value, so bank and cheque_template keep their stored form and can serve as
  // the base for the next address.
  const auto pointed_at = [](Json record, std::string_view address, const char* member, const char* key) {
    record[member] = asset_url(address, key);
    return record;
  };

  // The save reply joins them for the caller's address; the record's own members stay as sent.
  const Json body = {{"chequebookId", "cb-1"}, {"bankId", "bank-1"}, {"templateId", "tpl-1"},
                     {"imageUrl", asset_url("10.0.0.5:3584", image_key)}};
  const auto answer = send("PUT", "/api/app/chequebooks", body, host_device, "192.168.1.20:3584");
  const Json saved = ok(answer).at("chequebook");
  EXPECT_EQ(saved.at("bank"), pointed_at(bank, "192.168.1.20:3584", "logoUrl", logo_key));
  EXPECT_EQ(saved.at("template"), pointed_at(cheque_template, "192.168.1.20:3584", "imageUrl", image_key));
  EXPECT_EQ(saved.at("imageUrl"), body.at("imageUrl"));
  const Json record = stored("chequebook", "cb-1").value();
  EXPECT_FALSE(record.contains("bank") || record.contains("template")) << "joined, never stored: " << record;

  // The list joins the records as they are now and re-points every asset URL.
  Json renamed = bank;
  // The bank changes after cb-1 was saved, so the new name can reach the list only if the join is
  // made when the list is read.
  renamed["name"] = "Harbour & Co";
  store("bank", renamed);
  next_millisecond();  // saves within one clock tick may list in either order
  save_chequebook({{"chequebookId", "cb-orphan"}, {"bankId", "gone"}, {"templateId", "gone"}}, "PUT");
  const Json list = ok(get("/api/app/chequebooks", host_device, "localhost:3584")).at("chequebooks");
  // Stops the test on a mismatch, because the checks below index list[0] and list[1]. cb-orphan
  // comes first as it was saved last.
  ASSERT_EQ(ids_of(list), (std::vector<std::string>{"cb-orphan", "cb-1"}));
  EXPECT_EQ(list[1].at("bank"), pointed_at(renamed, "localhost:3584", "logoUrl", logo_key));
  EXPECT_EQ(list[1].at("template"), pointed_at(cheque_template, "localhost:3584", "imageUrl", image_key));
  EXPECT_EQ(list[1].at("imageUrl"), asset_url("localhost:3584", image_key));
  // A bankId or templateId that matches no record leaves the member out altogether; it does not
  // appear as null.
  EXPECT_FALSE(list[0].contains("bank") || list[0].contains("template")) << "nothing to join: " << list[0];
}

TEST_F(Chequebooks, CopiesOfTheBankAndTemplateThatAClientSendsAreNeverStored) {
  // Only the bank is stored and tpl-1 is not, so one body covers both outcomes: a stale copy
  // replaced by the current record, and a stale copy dropped because there is no record to join.
  store("bank", {{"id", "bank-1"}, {"name", "Harbour Bank"}});
  const Json stale_bank = {{"id", "bank-1"}, {"name", "Old name"}};
  const Json stale_template = {{"id", "tpl-1"}, {"name", "Deleted template"}};
  for (const char* method : {"POST", "PUT"}) {
    const Json saved = save_chequebook({{"chequebookId", "cb-1"}, {"bankId", "bank-1"}, {"templateId", "tpl-1"},
                                        {"bank", stale_bank}, {"template", stale_template}},
                                       method);
    EXPECT_EQ(saved.at("bank").at("name"), "Harbour Bank") << method;
    EXPECT_FALSE(saved.contains("template")) << method << ": the template is gone, so nothing is joined";
    const Json record = stored("chequebook", "cb-1").value();
    EXPECT_FALSE(record.contains("bank") || record.contains("template")) << method << ": " << record;
  }
  // The list is checked as well as the save reply, since a copy that had slipped into storage
  // would show up here as a template.
  const Json listed = chequebooks().at(0);
  EXPECT_EQ(listed.at("bank").at("name"), "Harbour Bank");
  EXPECT_FALSE(listed.contains("template")) << listed;
}

TEST_F(Chequebooks, ListShowsEveryChequebookMostRecentlyUpdatedFirst) {
  EXPECT_EQ(ok(get("/api/app/chequebooks")), (Json{{"chequebooks", Json::array()}}));
  for (const char* id : {"a", "b", "c"}) {
    save_chequebook({{"chequebookId", id}, {"bankId", "b"}, {"templateId", "t"}});
    next_millisecond();
  }
  // The loop ended with a pause, so this save is later than that of c. The order by last update
  // goes from c, b, a to a, c, b.
  save_chequebook({{"chequebookId", "a"}, {"bankId", "b"}, {"templateId", "t"}}, "PUT");
  EXPECT_EQ(ids_of(chequebooks()), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(Chequebooks, DeleteRemovesOnlyThatChequebook) {
  save_chequebook({{"chequebookId", "cb-1"}, {"bankId", "b"}, {"templateId", "t"}});
  save_chequebook({{"chequebookId", "cb-2"}, {"bankId", "b"}, {"templateId", "t"}});
  // Stored under the chequebook about to be deleted, to show that the delete does not reach its
  // cheques.
  const Json cheque = save_cheque({{"chequebookId", "cb-1"}, {"payee", "Dana"}});
  // Deleting succeeds whether or not a record matches: the second cb-1 is already gone and
  // never-there was not stored. The leading space in " cb-2" is not trimmed, so it does not match
  // cb-2, which must remain.
  for (const char* id : {"cb-1", "cb-1", "never-there", " cb-2"}) {
    EXPECT_EQ(ok(send_json("DELETE", "/api/app/chequebooks", {{"chequebookId", id}})), (Json{{"success", true}})) << id;
  }
  EXPECT_EQ(ids_of(chequebooks()), std::vector<std::string>{"cb-2"});
  const Json listed = ok(get("/api/app/general-cheques?chequebookId=cb-1")).at("cheques");
  EXPECT_EQ(listed, Json::array({cheque})) << "a chequebook's cheques outlive it";
}

TEST_F(Chequebooks, BadRequestsAreRefusedAndStoreNothing) {
  // Several refused PUTs name this record, so a write made before the checks finish would alter it
  // and show in the last comparison.
  const Json existing = save_chequebook({{"chequebookId", "cb-1"}, {"bankId", "b"}, {"templateId", "t"}});
  const Json object_required = error_of("A JSON object is required.");
  const Json bank_required = error_of("bankId is required.");
  const Json template_required = error_of("templateId is required.");
  const Json id_required = error_of("chequebookId is required.");
  struct Case {
    const char* method;
    Json body;
    // Refers to one of the four errors above, which must therefore outlive the table.
    const Json& error;
  };
  // The bodies also pin the order of the checks. With bankId 5 and no templateId the answer is
  // about bankId, so that one is checked first. Blank, null and non-string values count as
  // missing. A DELETE whose body is an array gets the missing-id error, not the one about a JSON
  // object.
  const Case cases[] = {
      {"POST", Json::array({{{"bankId", "b"}, {"templateId", "t"}}}), object_required},
      {"PUT", "cb-1", object_required},
      {"POST", Json::object(), bank_required},
      {"POST", {{"templateId", "t"}}, bank_required},
      {"POST", {{"bankId", " \t\n"}, {"templateId", "t"}}, bank_required},
      {"POST", {{"bankId", 5}}, bank_required},
      {"PUT", {{"chequebookId", "cb-1"}, {"bankId", nullptr}, {"templateId", "t"}}, bank_required},
      {"POST", {{"bankId", "b"}}, template_required},
      {"PUT", {{"chequebookId", "cb-1"}, {"bankId", "b"}, {"templateId", ""}}, template_required},
      {"DELETE", Json::object(), id_required},
      {"DELETE", {{"chequebookId", "  "}}, id_required},
      {"DELETE", {{"chequebookId", 1}}, id_required},
      {"DELETE", {{"id", "cb-1"}}, id_required},
      {"DELETE", Json::array({"cb-1"}), id_required},
  };
  for (const auto& c : cases) {
    const auto answer = send_json(c.method, "/api/app/chequebooks", c.body);
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.body;
    EXPECT_EQ(json_of(answer), c.error) << c.method << " " << c.body;
  }
  // Compares every stored chequebook, so both an extra record and a changed cb-1 would fail.
  EXPECT_EQ(listed_values(storage().list_resources("chequebook").value()), std::vector<Json>{existing});
}

}  // namespace
}  // namespace tolvane::private_server
