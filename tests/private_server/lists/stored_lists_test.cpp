// The lists answered from the store's in-memory records must equal, byte for byte, what
// reading every row, parsing it, filtering, sorting, paging and writing it out again gives.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/reference_filters.hpp"
#include "private_server/api/asset_urls.hpp"
#include "private_server/api/cheque_job_list.hpp"
#include "private_server/api/general_cheque_list.hpp"
#include "private_server/api/unicode_case.hpp"
#include "private_server/banks/banks_host.hpp"
#include "private_server/database/raw_database.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// Works on bytes, not characters, so a two-byte letter becomes two escapes and a NUL byte becomes
// %00. The cast to unsigned char keeps bytes above 127 valid for isalnum and keeps the shift below
// from going negative.
std::string percent_encoded(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.') {
      out += c;
    } else {
      // The high four bits pick the first digit and the low four the second: byte 0xC3 gives 12
      // and 3, written as %C3.
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

std::string trimmed(std::string_view text) { return std::string(support::trim_unicode_whitespace(text)); }

// Every live payload of the kind, parsed, most recently updated first (equal times in row
// order, as the index gives them).
std::vector<Json> every_row(const std::filesystem::path& file, std::string_view type) {
  // The rows come straight from the database file, not through the host, so the expected answer
  // owes nothing to the records held in memory.
  RawDatabase raw(file);
  sqlite3_stmt* statement = nullptr;
  // The type is pasted into the SQL unescaped, so it must be a plain literal without quotes, as
  // the callers here pass.
  const std::string sql = "SELECT payload_json FROM private_resources WHERE resource_type = '" + std::string(type) +
                          "' AND deleted_at IS NULL ORDER BY updated_at DESC, rowid";
  // A failed prepare is recorded and leaves the statement null; the loop then reads no row and the
  // result is an empty list.
  EXPECT_EQ(sqlite3_prepare_v2(raw.handle, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
  std::vector<Json> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // SQLite keeps the column text only until the next step or finalize, so it is parsed at once.
    rows.push_back(Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
  }
  sqlite3_finalize(statement);
  return rows;
}

// Expects records already filtered and in update order. It replaces them with the one page asked
// for, and counts the total before the cut.
void sort_and_page(std::vector<Json>& records, const PageQuery& paging, Json& pagination) {
  // The times are compared as text, newest first. The sort must be stable: records with equal
  // createdAt keep the update order that every_row gave them.
  std::stable_sort(records.begin(), records.end(), [](const Json& a, const Json& b) {
    return field_str(a, "createdAt") > field_str(b, "createdAt");
  });
  const PageRequest request = page_request(paging);
  const uint64_t total = records.size();
  // Rounds up: 40 records at 7 a page give 46 / 7 = 6 pages, and no records give 0. The page size
  // must be at least 1, since this divides by it.
  const uint64_t pages = (total + request.page_size - 1) / request.page_size;
  // Pages count from 1, so page 2 of 7 starts at index 7. Widening to 64 bits first keeps a large
  // page number from overflowing the product.
  const uint64_t offset = (uint64_t{request.page} - 1) * request.page_size;
  std::vector<Json> page;
  // An offset past the end, as for page 99, copies nothing and gives an empty page, not an error.
  for (uint64_t i = offset; i < total && i < offset + request.page_size; ++i) page.push_back(records[i]);
  records = std::move(page);
  // An empty list still reports one page in totalPages, while hasNextPage is worked out from the
  // unraised count.
  pagination = {{"hasNextPage", request.page < pages}, {"hasPreviousPage", request.page > 1},
                {"page", request.page},                {"pageSize", request.page_size},
                {"total", total},                      {"totalPages", std::max<uint64_t>(pages, 1)}};
}

// Takes its own copy, because rewriting changes the records in place. The list starts as an array
// so that no records are written as [] and not as null.
Json rewritten(std::vector<Json> records, const Headers& headers) {
  Json list = Json::array();
  for (auto& record : records) {
    rewrite_asset_urls(record, headers);
    list.push_back(std::move(record));
  }
  return list;
}

// The cheques come by value because the caller uses the same rows for query after query. Filtering
// comes before paging so that the total counts only the kept cheques, and URLs are rewritten last,
// on the page alone.
std::string straightforward_cheques(std::vector<Json> cheques, const GeneralChequeQuery& query,
                                    const Headers& headers) {
  const auto from_issue = normalize_filter_date(query.issue_date_from);
  const auto to_issue = normalize_filter_date(query.issue_date_to);
  const auto from_cheque = normalize_filter_date(query.cheque_date_from);
  const auto to_cheque = normalize_filter_date(query.cheque_date_to);
  // The trimmed texts serve both as filters and as the values echoed under "applied", so a filter
  // of spaces alone counts as not given.
  const std::string search = trimmed(query.search), payee = trimmed(query.payee), status = trimmed(query.status),
                    voucher = trimmed(query.voucher_no), book = trimmed(query.chequebook_id);
  std::erase_if(cheques, [&](const Json& c) {
    // The chequebook id must match exactly, and status must match whole but in either case. Payee
    // may be found in payee or payeeName. Payee and voucher have no check for an empty term, so
    // contains_ignore_case has to accept one for an unused filter to keep every cheque.
    const bool kept =
        (book.empty() || field_str(c, "chequebookId") == book) && (search.empty() || matches_search(c, search)) &&
        (contains_ignore_case(field_str(c, "payee"), payee) || contains_ignore_case(field_str(c, "payeeName"), payee)) &&
        (status.empty() || unicode_lower(field_str(c, "status")) == unicode_lower(status)) &&
        contains_ignore_case(field_str(c, "voucherNo"), voucher) &&
        within_date_range(c, "issueDate", from_issue, to_issue) &&
        within_date_range(c, "chequeDate", from_cheque, to_cheque);
    return !kept;
  });
  Json pagination;
  sort_and_page(cheques, query.paging, pagination);
  // Dates are echoed as they were sent, only trimmed, not in the normalized form used for
  // filtering.
  const Json applied = {{"chequeDateFrom", trimmed(query.cheque_date_from)},
                        {"chequeDateTo", trimmed(query.cheque_date_to)},
                        {"chequebookId", book},
                        {"issueDateFrom", trimmed(query.issue_date_from)},
                        {"issueDateTo", trimmed(query.issue_date_to)},
                        {"payee", payee},
                        {"search", search},
                        {"status", status},
                        {"voucherNo", voucher}};
  return support::to_compact_json(Json{{"cheques", rewritten(std::move(cheques), headers)},
                                       {"filters", {{"applied", applied}}},
                                       {"pagination", pagination}});
}

std::string straightforward_jobs(std::vector<Json> jobs, const ChequeJobQuery& query, const Headers& headers) {
  // The bank options are gathered before any filter runs, so choosing one bank does not shrink the
  // list of banks to choose from.
  Json banks = Json::array();
  std::vector<std::string> seen;
  for (const auto& job : jobs) {
    const Json bank = job.value("bank", Json());
    // Both members must be text. The job helper below gives job 4 the number 4 as its bank id, so
    // that job offers no option.
    if (!bank.is_object() || !bank.value("id", Json()).is_string() || !bank.value("name", Json()).is_string()) continue;
    const std::string id = bank.at("id");
    // The first job seen with an id supplies the name. Rows come most recently updated first, so
    // the latest name wins.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    banks.push_back({{"id", id}, {"name", bank.at("name")}});
  }
  // Names are ordered by their bytes, so capitals come before small letters; banks of the same
  // name stay in the order they were first seen.
  std::stable_sort(banks.begin(), banks.end(), [](const Json& a, const Json& b) {
    return a.at("name").get<std::string>() < b.at("name").get<std::string>();
  });
  const std::string search = trimmed(query.search), bank_id = trimmed(query.bank_id);
  const auto from = normalize_filter_date(query.created_date_from);
  const auto to = normalize_filter_date(query.created_date_to);
  std::erase_if(jobs, [&](const Json& job) {
    if (!bank_id.empty() && nested_field_str(job, "bank", "id") != bank_id) return true;
    if (!search.empty()) {
      // A hit in one of these texts is enough. The cheques nested in a job are not searched, so
      // "Inner", their payee in the fixtures, finds nothing through them.
      bool found = contains_ignore_case(nested_field_str(job, "bank", "name"), search) ||
                   contains_ignore_case(nested_field_str(job, "template", "name"), search);
      for (const char* member : {"voucherNo", "customer", "payee", "unit", "contactNo", "propertyRef"}) {
        found = found || contains_ignore_case(field_str(job, member), search);
      }
      if (!found) return true;
    }
    // Without a date bound a job is kept whatever its createdAt holds; with one, a createdAt that
    // fails the shape test below drops the job.
    if (!from && !to) return false;
    const std::string created = field_str(job, "createdAt");
    // Ten bytes are cut off as the date, and the cut must not split a character. A byte of the
    // form 10xxxxxx at index 10 continues the one before: "2026-05-0é" is 11 bytes and ends in
    // 0xA9, so it is refused.
    const bool shaped = job.is_object() && job.contains("createdAt") && job.at("createdAt").is_string() &&
                        created.size() >= 10 && (created.size() == 10 || (created[10] & 0xc0) != 0x80);
    if (!shaped) return true;
    // Only the date part is compared, so both bounds include their whole day: a job made at 02:00
    // on 2026-05-03 passes an upper bound of 2026-05-03.
    const std::string date = created.substr(0, 10);
    return (from && date < *from) || (to && date > *to);
  });
  Json pagination;
  sort_and_page(jobs, query.paging, pagination);
  const Json applied = {{"bankId", bank_id},
                        {"createdDateFrom", trimmed(query.created_date_from)},
                        {"createdDateTo", trimmed(query.created_date_to)},
                        {"search", search}};
  return support::to_compact_json(Json{{"filters", {{"applied", applied}, {"options", {{"banks", banks}}}}},
                                       {"jobs", rewritten(std::move(jobs), headers)},
                                       {"pagination", pagination}});
}

struct StoredLists : BanksHost {
  std::filesystem::path file() const { return host.app_data.path / "private" / "tolvane-private.sqlite3"; }

  // Fetches every fixture request from the host and compares it with the straightforward answer.
  void expect_same_answers(const char* moment) {
    // The pairs hold plain text and are encoded when the target is built. Besides each filter they
    // cover a page past the end, a page size of 0, a date that is no date, and "cb-a", which
    // differs from the stored "cb-A" only in case.
    const std::vector<QueryPairs> cheque_queries = {
        {},
        {{"pageSize", "50"}},
        {{"page", "2"}, {"pageSize", "7"}},
        {{"page", "99"}},
        {{"search", "inv-1"}},
        {{"search", " harbour "}},
        {{"search", "\xc3\x89LODIE"}},
        {{"search", "\xcf\x83\xce\xb1\xcf\x82"}},  // "σας"
        {{"search", "I\xcc\x87"}},                   // İ lowered
        {{"search", "1,250"}, {"pageSize", "3"}},
        {{"search", "stonesamuel"}},                  // never across two texts
        {{"search", std::string("t\0n", 3)}},        // a NUL byte inside a memo
        {{"search", std::string("1\0rent", 6)}},     // ... never across payeeName and memo
        {{"payee", "samuel"}},
        {{"status", "HONORED"}},
        {{"status", "sued"}},
        {{"voucherNo", "00"}},
        {{"chequebookId", "cb-A"}},
        {{"chequebookId", "cb-a"}},
        {{"issueDateFrom", "01/05/2026"}, {"issueDateTo", "2026-05-31"}},
        {{"chequeDateFrom", "2026-06-01"}, {"search", "a"}},
        {{"issueDateFrom", "May 1"}, {"pageSize", "0"}},
    };
    const std::vector<QueryPairs> job_queries = {
        {},
        {{"pageSize", "4"}, {"page", "3"}},
        {{"search", "TOWER"}},
        {{"search", "\xc3\xa9"}},
        {{"bankId", "bank-2"}},
        {{"bankId", " bank-1 "}, {"search", "unit"}},
        {{"createdDateFrom", "02/05/2026"}},
        {{"createdDateTo", "2026-05-03"}, {"createdDateFrom", "2026-05-01"}},
    };
    // The same Host text goes into the request and into the headers given to the reference, since
    // asset URLs are rewritten from it. The last value has a space and cannot be a real host name.
    for (const char* host_header : {"127.0.0.1:3584", "192.168.4.7:3584", "bad host"}) {
      Headers headers;
      headers.fields = {{"Host", host_header}};
      // Read once for all the queries below, which holds because nothing writes while they run.
      const auto cheques = every_row(file(), "general-cheque");
      for (const auto& pairs : cheque_queries) {
        // The search " harbour " becomes "?search=%20harbour%20&". The closing "&", or a bare "?"
        // when there are no pairs, is left in place.
        std::string target = "/api/app/general-cheques?";
        for (const auto& [key, value] : pairs) target += key + "=" + percent_encoded(value) + "&";
        const auto answer = get(target, host_device, host_header);
        EXPECT_EQ(answer.status, 200) << target;
        // The reference decodes the unencoded pairs, so the comparison also covers how the host
        // takes the URL apart.
        EXPECT_EQ(answer.body, straightforward_cheques(cheques, decode_general_cheque_query(pairs).value(), headers))
            << moment << ": " << target << " via " << host_header;
      }
      const auto jobs = every_row(file(), "cheque-job");
      for (const auto& pairs : job_queries) {
        std::string target = "/api/app/cheque-jobs?";
        for (const auto& [key, value] : pairs) target += key + "=" + percent_encoded(value) + "&";
        const auto answer = get(target, host_device, host_header);
        EXPECT_EQ(answer.status, 200) << target;
        EXPECT_EQ(answer.body, straightforward_jobs(jobs, decode_cheque_job_query(pairs).value(), headers))
            << moment << ": " << target << " via " << host_header;
      }
      // Banks are neither sorted by createdAt nor paged: the answer follows the update order of
      // the rows.
      const auto banks = get("/api/app/banks", host_device, host_header);
      EXPECT_EQ(banks.body,
                support::to_compact_json(Json{{"banks", rewritten(every_row(file(), "bank"), headers)}}))
          << moment << " via " << host_header;
      // Payment vouchers are answered under the member "jobs", not under a name of their own.
      const auto vouchers = get("/api/app/payment-vouchers", host_device, host_header);
      EXPECT_EQ(vouchers.body,
                support::to_compact_json(Json{{"jobs", rewritten(every_row(file(), "payment-voucher"), headers)}}))
          << moment << " via " << host_header;
      // Payees are answered as stored, asset URLs included.
      const auto payees = get("/api/app/payees", host_device, host_header);
      EXPECT_EQ(payees.body, support::to_compact_json(Json{{"payees", every_row(file(), "payee")}}))
          << moment << " via " << host_header;
    }
  }

  // Writes through the host's own endpoints, unlike the store calls and raw SQL near the end of
  // the test, which go around them.
  void save(std::string_view path, const Json& body, std::string_view method = "POST") {
    const auto answer = send_json(method, path, body);
    EXPECT_EQ(answer.status, 200) << body << ": " << answer.body;
  }
};

// The same number gives the same record, so a test can rebuild a saved cheque and change one
// member. Different divisors mix the cases: cheque 5 is in cb-A for "Dana Stone", with payeeName
// "Samuel 5", amount "5,250.00", issue date 15/05/2026 and no cheque date.
Json cheque(int i) {
  const char* payees[] = {"Dana Stone", "\xc3\x89lodie Marchand", "\xce\xa3\xce\x91\xce\xa3 Ltd", "\xc4\xb0stanbul Trade",
                          "Sam Lee"};
  const char* statuses[] = {"Issued", "Honored", "Dishonored", "canceled", "Received"};
  // Null payee names, a numeric amount, empty dates and URLs of several shapes are there on
  // purpose. The memo is built with an explicit length because it holds NUL bytes, at which a
  // plain C string would end.
  Json record = {{"id", "c" + std::to_string(i)},
                 {"chequebookId", i % 3 ? "cb-A" : "cb-B"},
                 {"payee", payees[i % 5]},
                 {"payeeName", i % 4 ? Json("Samuel " + std::to_string(i)) : Json(nullptr)},
                 {"amount", i % 6 ? Json(std::to_string(i) + ",250.00") : Json(1250)},
                 {"status", statuses[i % 5]},
                 {"voucherNo", "PV-" + std::to_string(1000 + i)},
                 {"issueDate", i % 7 ? std::to_string(10 + i % 19) + "/05/2026" : "1/5/2026"},
                 {"chequeDate", i % 5 ? "2026-06-0" + std::to_string(1 + i % 9) : ""},
                 {"bank", {{"name", i % 2 ? "Harbour Bank" : "Gulf"}, {"logoUrl", "http://old:3584/assets/logo-" + std::to_string(i % 3) + ".png"}}},
                 {"template", {{"name", "Classic"}, {"imageUrl", i % 4 ? "" : "/assets/../etc"}}},
                 {"memo", i % 9 ? "Rent" : std::string("Ren\0t\0next", 11)},
                 {"paymentDetails", {{{"docNo", "INV-" + std::to_string(i)}, {"refNo", "r"}, {"description", "chairs"}}}}};
  // Equal, missing and odd creation times test the stable newest-first order.
  if (i % 8) record["createdAt"] = "2026-05-" + std::to_string(10 + i % 4) + "T09:00:00+00:00";
  else if (i % 16) record["createdAt"] = nullptr;
  return record;
}

Json job(int i) {
  // Bank names run against their ids: bank-0 is "Bank Z", bank-1 "Bank N" and bank-2 "Bank B", so
  // sorting the options by id would show up as a wrong answer. The template name makes a search
  // for "TOWER" match every job.
  Json record = {{"id", "j" + std::to_string(i)},
                 {"voucherNo", "JV-" + std::to_string(i)},
                 {"customer", i % 2 ? "Tower Unit Owners" : "caf\xc3\xa9 Noor"},
                 {"unit", "Unit " + std::to_string(i)},
                 {"bank", {{"id", i % 5 == 4 ? Json(4) : Json("bank-" + std::to_string(i % 3))},
                           {"name", "Bank " + std::string(1, static_cast<char>('Z' - i % 3 * 12))},
                           {"logoUrl", "/assets/bank-" + std::to_string(i % 3) + ".png"}}},
                 {"template", {{"name", "Tower Leaf"}}},
                 {"cheques", {{{"payee", "Inner"}, {"amount", "5.00"}}}}};
  // Job 2 gets "2026-05-03T02:00:00Z". Multiples of 6 get the text whose tenth byte starts a
  // two-byte character, which a date filter must drop.
  if (i % 6) record["createdAt"] = "2026-05-0" + std::to_string(1 + i % 4) + "T0" + std::to_string(i % 3) + ":00:00Z";
  else record["createdAt"] = "2026-05-0\xc3\xa9";  // the tenth byte begins a character
  return record;
}

Json payee(int i) {
  Json record = {{"id", "p" + std::to_string(i)}, {"name", i % 2 ? "Payee \xcf\x83 " + std::to_string(i) : "Dana"}};
  // Payees 0 and 3 carry an old host's URL, which has to come back unchanged.
  if (i % 3 == 0) record["logoUrl"] = "http://old:3584/assets/payee-" + std::to_string(i) + ".png";
  return record;
}

TEST_F(StoredLists, AnswersEqualTheStraightforwardPathAcrossWrites) {
  for (int i = 0; i < 40; ++i) save("/api/app/general-cheques", cheque(i));
  for (int i = 0; i < 24; ++i) save("/api/app/cheque-jobs", job(i));
  for (int i = 0; i < 6; ++i) {
    save("/api/app/banks", {{"id", "bank-" + std::to_string(i)}, {"name", "Bank " + std::to_string(i)},
                            {"logoUrl", i % 2 ? "http://x/assets/logo-" + std::to_string(i) + ".png" : ""}});
  }
  for (int i = 0; i < 8; ++i) save("/api/app/payment-vouchers", job(100 + i));
  for (int i = 0; i < 5; ++i) save("/api/app/payees", payee(i));
  expect_same_answers("after the first saves");
  // Nothing was written since the last read, so this pass checks that answering does not alter
  // what is held in memory.
  expect_same_answers("read again");

  // Each write is in the next answer: an update moves a record, a delete removes it, a
  // cheque moves to another chequebook and a bank's logo changes.
  Json moved = cheque(5);
  // Cheque 5 starts in cb-A, so the chequebook filter must lose it from one book and find it in
  // the other.
  moved["chequebookId"] = "cb-B";
  moved["status"] = "Honored";
  save("/api/app/general-cheques", moved, "PUT");
  // Quick saves share update times; equal createdAt leaves their order to the store.
  for (int i = 60; i < 70; ++i) {
    Json same_time = cheque(i);
    // Later than the May times of the other cheques, so these ten come before them and their order
    // among themselves is visible on the first pages.
    same_time["createdAt"] = "2026-07-01T00:00:00+00:00";
    save("/api/app/general-cheques", same_time);
  }
  // Rewriting half the cheques leaves most kept filter texts replaced, so they are laid out again.
  for (int i = 10; i < 30; ++i) {
    Json rewritten = cheque(i);
    rewritten["status"] = i % 2 ? "Received" : "Honored";
    rewritten["payee"] = "Rewritten " + std::to_string(i);
    save("/api/app/general-cheques", rewritten, "PUT");
  }
  EXPECT_EQ(send_json("DELETE", "/api/app/general-cheques", {{"generalChequeId", "c7"}}).status, 200);
  EXPECT_EQ(send_json("DELETE", "/api/app/cheque-jobs", {{"jobId", "j3"}}).status, 200);
  // A new job, and 30 is a multiple of 6, so its createdAt is of the odd kind.
  save("/api/app/cheque-jobs", job(30));
  // This bank was saved with an empty logoUrl and now gets one that has to be rewritten.
  save("/api/app/banks", {{"id", "bank-0"}, {"name", "Bank Zero"}, {"logoUrl", "http://y/assets/zero.png"}}, "PUT");
  save("/api/app/payment-vouchers", job(101));
  Json renamed = payee(2);
  renamed["payeeId"] = renamed["id"];
  // A name no other payee has: an update to a taken name is answered with a null payee and stores
  // nothing.
  renamed["name"] = "Renamed \xc3\x89lodie";
  save("/api/app/payees", renamed, "PUT");
  expect_same_answers("after updates and deletes");

  // Another connection's writes (a repair, another process) are read back too.
  Json outside = cheque(50);
  outside["payee"] = "Written Elsewhere";
  // The chequebook given beside the record agrees with its own chequebookId, as 50 % 3 is 2.
  store("general-cheque", outside, "cb-A");
  store("cheque-job", job(51));
  store("payment-voucher", job(102));
  store("payee", payee(3));
  // The row goes away outright, with no deleted_at mark left behind to tell of it.
  RawDatabase(file()).exec("DELETE FROM private_resources WHERE resource_type = 'bank' AND id = 'bank-3'");
  // Text not as this writer writes it (spaced, keys out of order, a fraction, escapes it does
  // not use) is answered as written again.
  Json spaced = cheque(52);
  spaced["amount"] = 1250.50;
  spaced["memo"] = "a/b \u00e9";
  store("general-cheque", spaced, "cb-A");
  // Puts one space after the opening brace: the same JSON value, but no longer the bytes the
  // writer would produce.
  const std::string spaced_text = "{ " + support::to_compact_json(spaced).substr(1);
  // The raw string keeps the backslash, so the stored JSON really holds an escaped slash. When
  // written again, 1.50 loses its last zero and the keys change order.
  const std::string unsorted = R"({"name":"Payee \/ é","id":"p4","logoUrl":"","rate":1.50})";
  RawDatabase outside_writer(file());
  // Only the payload changes; updated_at keeps its value, so the new text cannot be noticed from
  // update times alone. The texts are pasted into the SQL and must hold no single quote.
  outside_writer.exec("UPDATE private_resources SET payload_json = '" + spaced_text + "' WHERE id = 'c52'");
  outside_writer.exec("UPDATE private_resources SET payload_json = '" + unsorted + "' WHERE id = 'p4'");
  expect_same_answers("after another connection wrote");
}

}  // namespace
}  // namespace tolvane::private_server
