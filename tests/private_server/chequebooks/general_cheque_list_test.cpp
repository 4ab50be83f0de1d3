/*
 * Checks the general-cheque list: filters, search, sort order, the echo of the applied filters,
 * paging, asset URLs and the refusal of queries that do not decode. The fixture turns a query
 * string into the decoded answer or just its ids, so most tests are tables of a query and the ids
 * expected in order. Records are saved through the route or put straight into storage, and pauses
 * keep the storage order certain where the sort depends on it.
 */
#include <cstdio>

#include "private_server/chequebooks/cheques_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using Ids = std::vector<std::string>;

struct GeneralChequeList : ChequesHost {
  // Goes through ok, so it suits only queries that succeed. host_header stands for the address the
  // caller used, which decides where asset URLs in the answer point.
  Json list(std::string_view query = "", std::optional<std::string_view> host_header = "127.0.0.1:3584") {
    return ok(get("/api/app/general-cheques" + std::string(query), host_device, host_header));
  }
  Ids listed_ids(std::string_view query) { return ids_of(list(query).at("cheques")); }

  // Five cheques of three chequebooks, saved in this order, each one millisecond apart.
  void save_directory() {
    // The records differ on purpose. c1 and c5 share a createdAt, and c4 has none. cb-B and cb-b
    // differ only in case. c3 has a numeric amount, a one-digit issue date and a single object
    // where c1 has an array of payment details. c5 has its issue date in year-first form. Changing
    // a value here can shift the expected ids of many queries.
    const Json cheques[] = {
        {{"id", "c1"}, {"chequebookId", "cb-A"}, {"payee", "Dana Stone"}, {"payeeName", "D. Stone"},
         {"memo", "Rent May"}, {"amount", "1,250.00"}, {"status", "Issued"}, {"voucherNo", "PV-0042"},
         {"bank", {{"name", "Harbour Bank"}}}, {"template", {{"name", "Classic Leaf"}}},
         {"issueDate", "01/05/2026"}, {"chequeDate", "15/05/2026"}, {"createdAt", "2026-05-01T09:00:00+00:00"},
         {"paymentDetails", {{{"docNo", "INV-1001"}, {"refNo", "R-77"}, {"description", "Office chairs"}}}}},
        {{"id", "c2"}, {"chequebookId", "cb-A"}, {"payee", "\xc3\x89lodie Marchand"}, {"payeeName", "Elodie M"},
         {"amount", "980.50"}, {"status", "Dishonored"}, {"voucherNo", "PV-0043"}, {"issueDate", "31/05/2026"},
         {"chequeDate", "02/06/2026"}, {"createdAt", "2026-05-31T10:00:00+00:00"}},
        {{"id", "c3"}, {"chequebookId", "cb-B"}, {"payee", "Sam Lee"}, {"payeeName", "Samuel Lee"},
         {"amount", 1250}, {"chequeNumber", 7777}, {"status", "Honored"}, {"voucherNo", nullptr},
         {"issueDate", "1/5/2026"}, {"chequeDate", ""}, {"createdAt", "2026-06-01T08:00:00+00:00"},
         {"paymentDetails", {{"docNo", "INV-1001"}}}},
        {{"id", "c4"}, {"chequebookId", "cb-b"}, {"payee", "Ann"}, {"status", "Canceled"},
         {"issueDate", "30/04/2026"}, {"chequeDate", "01/06/2026"}, {"createdAt", nullptr}},
        {{"id", "c5"}, {"chequebookId", "cb-A"}, {"payee", "Kai"}, {"status", "Received"},
         {"issueDate", "2026-05-20"}, {"chequeDate", "20/05/2026"}, {"createdAt", "2026-05-01T09:00:00+00:00"}},
    };
    for (const auto& cheque : cheques) {
      save_cheque(cheque);
      // c1 and c5 tie on createdAt, so storage order decides between them; the pause keeps that
      // order certain.
      next_millisecond();
    }
  }
};

TEST_F(GeneralChequeList, FiltersAndSearchSelectTheCheques) {
  save_directory();
  struct Case {
    const char* query;
    Ids ids;
  };
  // With issueDateFrom=01/05/2026 and issueDateTo=2026-05-31, c1 and c2 lie exactly on the bounds
  // and c5 between them; c4 is a day early and c3's "1/5/2026" does not match. A bound in neither
  // accepted form, such as "May 1" or "2026/05/01", filters nothing, so even c3 returns. Several
  // filters must all hold: cb-A with status issued leaves only c1. Blank search text counts as no
  // search.
  const Case cases[] = {
      // Newest createdAt first; equal ones in storage order (c5 was saved last); none sorts last.
      {"", {"c3", "c2", "c5", "c1", "c4"}},
      {"?search=inv-1", {"c1"}},  // payment detail docNo, any case; c3's details are no array
      {"?search=1,250", {"c1"}},  // the amount is display text
      {"?search=1250", {}},
      {"?search=7777", {}},  // the cheque number is not searched
      {"?search=harbour", {"c1"}},
      {"?search=CLASSIC", {"c1"}},
      {"?search=r-77", {"c1"}},
      {"?search=chairs", {"c1"}},
      {"?search=rent", {"c1"}},
      {"?search=%C3%89LODIE", {"c2"}},  // ÉLODIE
      {"?search=pv-004", {"c2", "c1"}},
      {"?search=+%20%09", {"c3", "c2", "c5", "c1", "c4"}},
      {"?payee=samuel", {"c3"}},  // payeeName alone
      {"?payee=Dana+Stone", {"c1"}},
      // The whole status in any case: a part of one, or another that contains it, is no match.
      {"?status=sued", {}},
      {"?status=Honored", {"c3"}},
      {"?status=dIsHoNoReD", {"c2"}},
      {"?status=+issued%09", {"c1"}},
      {"?voucherNo=0043", {"c2"}},
      {"?chequebookId=cb-A", {"c2", "c5", "c1"}},
      {"?chequebookId=CB-A", {}},
      {"?chequebookId=%20cb-b%20", {"c4"}},
      {"?chequebookId=cb-A&status=issued", {"c1"}},
      // Both bounds inclusive and in either form; a one-digit day never matches a bound.
      {"?issueDateFrom=01/05/2026&issueDateTo=2026-05-31", {"c2", "c5", "c1"}},
      {"?issueDateTo=2026-04-30", {"c4"}},
      {"?issueDateFrom=May+1", {"c3", "c2", "c5", "c1", "c4"}},
      {"?issueDateFrom=2026/05/01", {"c3", "c2", "c5", "c1", "c4"}},
      {"?chequeDateFrom=2026-06-01", {"c2", "c4"}},  // c3 has no cheque date
      {"?chequeDateTo=15/05/2026", {"c1"}},
      {"?chequeDateFrom=20/05/2026&chequeDateTo=20/05/2026&issueDateFrom=2026-05-20", {"c5"}},
      {"?unknown=1&search=", {"c3", "c2", "c5", "c1", "c4"}},
  };
  // Compares the ids as an ordered list, so a wrong sort fails as well as a wrong selection.
  for (const auto& c : cases) EXPECT_EQ(listed_ids(c.query), c.ids) << c.query;
}

TEST_F(GeneralChequeList, AppliedEchoesTheTrimmedTexts) {
  // Without a query all nine filters are still present, as empty strings, so a client need not
  // handle missing members.
  EXPECT_EQ(list().at("filters"), (Json{{"applied",
                                         {{"chequeDateFrom", ""}, {"chequeDateTo", ""}, {"chequebookId", ""},
                                          {"issueDateFrom", ""}, {"issueDateTo", ""}, {"payee", ""},
                                          {"search", ""}, {"status", ""}, {"voucherNo", ""}}}}));
  // Plus signs and %20 decode to spaces, %09 to a tab and %E2%80%83 to an em space, so trimming
  // must cover more than ASCII spaces. "May 1" keeps its inner space and is echoed although it is
  // no usable date bound.
  const Json answer = list(
      "?search=+Dana+&payee=%09Ann&status=%20&voucherNo=42&chequebookId=cb-1+&issueDateFrom=+May+1"
      "&issueDateTo=01/05/2026&chequeDateFrom=2026-05-01&chequeDateTo=%E2%80%8331/05/2026");
  EXPECT_EQ(answer.at("filters"), (Json{{"applied",
                                         {{"chequeDateFrom", "2026-05-01"}, {"chequeDateTo", "31/05/2026"},
                                          {"chequebookId", "cb-1"}, {"issueDateFrom", "May 1"},
                                          {"issueDateTo", "01/05/2026"}, {"payee", "Ann"}, {"search", "Dana"},
                                          {"status", ""}, {"voucherNo", "42"}}}}));
}

TEST_F(GeneralChequeList, PagesOfTheFilteredCheques) {
  Ids newest_first;
  // Day i of May is the createdAt of cheque g1 to g25. Counting down makes newest_first start at
  // g25, the order the list must return.
  for (int i = 25; i >= 1; --i) {
    char created[32];
    // The day is padded to two digits so that each stamp is a full ISO date; the text has 25
    // characters and fits the buffer with its terminator.
    std::snprintf(created, sizeof created, "2026-05-%02dT09:00:00+00:00", i);
    newest_first.push_back("g" + std::to_string(i));
    store("general-cheque", {{"id", "g" + std::to_string(i)}, {"chequebookId", "cb"}, {"createdAt", created}}, "cb");
  }
  // Stops at the last id, so slice(20, 10) gives the five ids left of 25. Only the end is limited;
  // from must not exceed the size.
  const auto slice = [&](size_t from, size_t count) {
    return Ids(newest_first.begin() + from, newest_first.begin() + std::min(newest_first.size(), from + count));
  };
  const auto pagination = [](bool next, bool previous, uint32_t page, uint32_t size, int total, int pages) {
    return Json{{"hasNextPage", next}, {"hasPreviousPage", previous}, {"page", page},
                {"pageSize", size},    {"total", total},              {"totalPages", pages}};
  };
  struct Case {
    const char* query;
    Ids ids;
    Json pagination;
  };
  // 25 cheques at 10 a page make 3 pages. Page 0 and pageSize 0 become 1, and pageSize 500 becomes
  // 50. A page past the end is empty but keeps its number and has a previous page. No matches
  // still count as 1 page. Page 4294967295 is the largest 32-bit value, so its offset at 50 a page
  // does not fit in 32 bits and must not wrap round to real rows.
  const Case cases[] = {
      {"", slice(0, 10), pagination(true, false, 1, 10, 25, 3)},
      {"?page=2", slice(10, 10), pagination(true, true, 2, 10, 25, 3)},
      {"?page=3&pageSize=10", slice(20, 10), pagination(false, true, 3, 10, 25, 3)},
      {"?page=0&pageSize=0", slice(0, 1), pagination(true, false, 1, 1, 25, 25)},
      {"?pageSize=500", slice(0, 25), pagination(false, false, 1, 50, 25, 1)},
      {"?page=7", {}, pagination(false, true, 7, 10, 25, 3)},
      {"?page=4294967295&pageSize=50", {}, pagination(false, true, 4294967295u, 50, 25, 1)},
      {"?chequebookId=other", {}, pagination(false, false, 1, 10, 0, 1)},
      {"?chequebookId=other&page=2", {}, pagination(false, true, 2, 10, 0, 1)},
  };
  for (const auto& c : cases) {
    const Json answer = list(c.query);
    EXPECT_EQ(ids_of(answer.at("cheques")), c.ids) << c.query;
    EXPECT_EQ(answer.at("pagination"), c.pagination) << c.query;
  }
}

TEST_F(GeneralChequeList, ChequesOfADeletedChequebookAndResavedChequesAreListed) {
  save_cheque({{"id", "old"}, {"chequebookId", "cb-1"}});
  next_millisecond();
  save_cheque({{"id", "new"}, {"chequebookId", "cb-1"}});
  ASSERT_EQ(listed_ids(""), (Ids{"new", "old"}));
  // Gives the second save of "old" a later createdAt than "new"; with equal stamps the new order
  // would not be certain.
  next_millisecond();
  // Saved again without createdAt, as the entry page sends it: it moves to the head.
  save_cheque({{"id", "old"}, {"chequebookId", "cb-1"}, {"status", "Honored"}}, "PUT");
  ok(send_json("DELETE", "/api/app/chequebooks", {{"chequebookId", "cb-1"}}));
  // The filter goes by the chequebookId in the cheque itself, so the list does not depend on a
  // chequebook record.
  EXPECT_EQ(listed_ids("?chequebookId=cb-1"), (Ids{"old", "new"}));
}

TEST_F(GeneralChequeList, AssetUrlsPointAtTheAddressTheCallerUsed) {
  const std::string key = "0b6a0c9e-7d1e-4f2a-9c3b-1e2d3c4b5a69.png";
  save_cheque({{"id", "g1"},
               {"chequebookId", "cb"},
               {"bank", {{"logoUrl", "http://10.0.0.5:3584/assets/" + key}}},
               {"template", {{"imageUrl", "http://10.0.0.5:3584/assets/" + key}}}});
  // Here the bank and template are members of the cheque itself, and the URLs nested inside them
  // must be re-pointed too.
  const Json cheque = list("", "192.168.1.20:3584").at("cheques").at(0);
  EXPECT_EQ(cheque.at("bank").at("logoUrl"), "http://192.168.1.20:3584/assets/" + key);
  EXPECT_EQ(cheque.at("template").at("imageUrl"), "http://192.168.1.20:3584/assets/" + key);
  // The stored record keeps the address it was sent with, so re-pointing happens for each answer
  // and another caller can get another address.
  EXPECT_EQ(stored("general-cheque", "g1").value().at("bank").at("logoUrl"), "http://10.0.0.5:3584/assets/" + key);
}

TEST_F(GeneralChequeList, QueriesThatDoNotDecodeAreRefusedBeforeTheGate) {
  // The numbers must be whole, unsigned and fit in 32 bits: 4294967296 is one more than the
  // largest page accepted in the paging test. An empty number is refused, not taken as the
  // default, and so is a parameter given twice.
  const char* queries[] = {"?page=-1",     "?page=1.5",      "?page=",           "?pageSize=ten",
                           "?page=4294967296", "?page=1&page=2", "?search=a&search=b", "?issueDateTo=x&issueDateTo=y"};
  for (const char* query : queries) {
    // Each query is sent with the host's device and with none. A 400 for both shows that decoding
    // comes first, since the gate would have refused the second with another status.
    for (const auto device : {std::optional<std::string_view>(host_device), std::optional<std::string_view>()}) {
      const auto answer = get("/api/app/general-cheques" + std::string(query), device);
      EXPECT_EQ(answer.status, 400) << query;
      // The body is plain text, not a JSON error, and only its fixed opening is compared because
      // the rest varies with the query.
      EXPECT_TRUE(answer.body.starts_with("Failed to deserialize query string: ")) << query << ": " << answer.body;
    }
  }
}

}  // namespace
}  // namespace tolvane::private_server
