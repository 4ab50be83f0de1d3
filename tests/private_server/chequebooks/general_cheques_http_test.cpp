/*
 * Saves, replaces, moves and deletes general cheques over HTTP and then looks in storage for the
 * outcome. The stored record is read by its id, and children_of shows which chequebook it was
 * filed under, something the reply alone cannot prove. A save keeps the body as sent and adds an
 * id where no usable one is given, along with timestamps.
 */
#include "private_server/chequebooks/cheques_host.hpp"
#include "private_server/database/listed_values.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using GeneralCheques = ChequesHost;

constexpr const char* path = "/api/app/general-cheques";

// A cheque as the entry page writes it.
Json entry_page_cheque() {
  // The spaces around cb-1 are deliberate: they show that the save files the cheque under the
  // untrimmed text. The bank and template are the cheque's own copies and, unlike those sent with
  // a chequebook, are stored.
  return {{"chequebookId", " cb-1 "},
          {"chequeNumber", 1001},
          {"voucherNo", "42"},
          {"bank", {{"id", "bank-1"}, {"name", "Harbour Bank"},
                    {"logoUrl", "http://10.0.0.5:3584/assets/5d1f7a3e-2b4c-4d6e-8f90-a1b2c3d4e5f6.png"}}},
          {"template", {{"id", "tpl-1"}, {"name", "Classic"}, {"fields", Json::array()}}},
          {"payeeId", nullptr},
          {"payee", "Dana Stone"},
          {"payeeName", "Dana Stone"},
          {"crossing", "A/C Payee"},
          {"amount", "1,250.00"},
          {"memo", ""},
          {"issueDate", "01/05/2026"},
          {"chequeDate", "15/05/2026"},
          {"status", "Issued"},
          {"paymentDetails", {{{"id", "payment-detail-1"}, {"docNo", "INV-1001"}, {"date", ""}, {"refNo", ""},
                               {"description", "Chairs"}, {"amount", "1,250.00"}}}}};
}

// Reads storage directly by parent, in the exact spelling given; the list route trims its
// chequebookId filter and so could not tell " cb-1 " from "cb-1".
std::vector<Json> children_of(const Database& storage, std::string_view chequebook_id) {
  return listed_values(storage.list_resources("general-cheque", chequebook_id).value());
}

TEST_F(GeneralCheques, SaveStoresTheBodyWholeUnderItsChequebook) {
  const Json body = entry_page_cheque();
  // The caller's address differs from the one in logoUrl, so a reply that re-pointed the URL would
  // fail the comparison with the sent body.
  const Json saved = ok(send("POST", path, body, host_device, "192.168.1.20:3584")).at("cheque");
  EXPECT_TRUE(is_uuid_v4(saved.at("id"))) << saved;
  EXPECT_EQ(saved.at("createdAt"), saved.at("updatedAt"));
  Json expected = body;
  for (const char* member : {"id", "createdAt", "updatedAt"}) expected[member] = saved.at(member);
  EXPECT_EQ(saved, expected) << "stored as sent; the reply's asset URLs are not re-pointed";
  EXPECT_EQ(children_of(storage(), " cb-1 "), std::vector<Json>{saved}) << "the parent is chequebookId untrimmed";
  EXPECT_TRUE(children_of(storage(), "cb-1").empty());

  struct Case {
    const char* what;
    // Held as Json so that a case can send a number or null as the id.
    Json id;
    std::optional<std::string> kept;  // none: a new UUID
  };
  const Case cases[] = {
      {"an id not yet stored", "g-new", "g-new"},
      {"an id with spaces", " g 1 ", " g 1 "},
      {"an id of spaces", "   ", std::nullopt},
      {"a numeric id", 42, std::nullopt},
      {"a null id", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // PUT does not require an existing cheque and POST does not refuse one. With a kept id the PUT
    // replaces what the POST stored; otherwise each request makes a new cheque.
    for (const char* method : {"POST", "PUT"}) {
      const Json cheque = save_cheque({{"id", c.id}, {"chequebookId", "cb-2"}}, method);
      if (c.kept) {
        EXPECT_EQ(cheque.at("id"), *c.kept) << c.what;
      } else {
        EXPECT_TRUE(is_uuid_v4(cheque.at("id"))) << c.what << ": " << cheque;
      }
      EXPECT_EQ(stored("general-cheque", cheque.at("id").get<std::string>()), cheque) << c.what;
    }
  }
  EXPECT_TRUE(is_uuid_v4(save_cheque({{"chequebookId", "cb-2"}}).at("id"))) << "chequebookId never names the cheque";
}

TEST_F(GeneralCheques, ASaveReplacesTheChequeWholeAndMayMoveIt) {
  const Json first = save_cheque({{"id", "g1"}, {"chequebookId", "cb-1"}, {"status", "Issued"}, {"memo", "x"}});
  // Keeps the two createdAt stamps apart, as the comparison below is strict.
  next_millisecond();
  const Json moved = save_cheque({{"id", "g1"}, {"chequebookId", "cb-2"}, {"status", "Honored"}}, "PUT");
  EXPECT_GT(moved.at("createdAt").get<std::string>(), first.at("createdAt").get<std::string>());
  EXPECT_EQ(stored("general-cheque", "g1"), moved);
  EXPECT_FALSE(moved.contains("memo"));
  // The cheque has one record with one parent, so saving it under cb-2 must also take it out of
  // cb-1, not leave a copy behind.
  EXPECT_TRUE(children_of(storage(), "cb-1").empty());
  EXPECT_EQ(children_of(storage(), "cb-2"), std::vector<Json>{moved});

  // A null createdAt counts as sent and is kept, not replaced by the time of the save.
  const Json kept = save_cheque({{"id", "g1"}, {"chequebookId", "cb-2"}, {"createdAt", nullptr}}, "PUT");
  EXPECT_EQ(kept.at("createdAt"), nullptr);
}

TEST_F(GeneralCheques, DeleteRemovesOnlyThatCheque) {
  save_cheque({{"id", "g1"}, {"chequebookId", "cb-1"}});
  const Json kept = save_cheque({{"id", "g2"}, {"chequebookId", "cb-1"}});
  // A repeated or unknown id still answers success. " g2" is not trimmed, so it matches nothing
  // and g2 must survive.
  for (const char* id : {"g1", "g1", "never-there", " g2"}) {
    EXPECT_EQ(ok(send_json("DELETE", path, {{"generalChequeId", id}})), (Json{{"success", true}})) << id;
  }
  EXPECT_EQ(children_of(storage(), "cb-1"), std::vector<Json>{kept});
}

TEST_F(GeneralCheques, BadRequestsAreRefusedAndStoreNothing) {
  const Json existing = save_cheque({{"id", "g1"}, {"chequebookId", "cb-1"}});
  const Json object_required = error_of("A JSON object is required.");
  const Json chequebook_required = error_of("chequebookId is required.");
  const Json id_required = error_of("generalChequeId is required.");
  struct Case {
    const char* method;
    Json body;
    const Json& error;
  };
  // Blank and non-string ids count as missing. POST and PUT refuse a body that is no object as
  // such, while DELETE answers an array with its missing-id error.
  const Case cases[] = {
      {"POST", Json::array({{{"chequebookId", "cb-1"}}}), object_required},
      {"PUT", "g1", object_required},
      {"PUT", 7, object_required},
      {"POST", Json::object(), chequebook_required},
      {"PUT", {{"id", "g1"}, {"chequebookId", " \t"}}, chequebook_required},
      {"PUT", {{"id", "g1"}, {"chequebookId", 3}}, chequebook_required},
      {"POST", {{"chequebookId", nullptr}}, chequebook_required},
      {"DELETE", Json::object(), id_required},
      {"DELETE", {{"generalChequeId", ""}}, id_required},
      {"DELETE", {{"generalChequeId", false}}, id_required},
      {"DELETE", {{"id", "g1"}}, id_required},
      {"DELETE", Json::array({"g1"}), id_required},
  };
  for (const auto& c : cases) {
    const auto answer = send_json(c.method, path, c.body);
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.body;
    EXPECT_EQ(json_of(answer), c.error) << c.method << " " << c.body;
  }
  // Lists the cheques of all chequebooks, so a stray record under any parent would show, as would
  // a change to g1, which some refused PUTs name.
  EXPECT_EQ(listed_values(storage().list_resources("general-cheque").value()), std::vector<Json>{existing});
}

}  // namespace
}  // namespace tolvane::private_server
