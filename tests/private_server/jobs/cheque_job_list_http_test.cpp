/*
 * Checks the cheque job list over HTTP: paging, search, bank and date filters, order, bank options
 * and image addresses. Most tests save a few jobs and then run a table of query strings against
 * that same set, comparing the ids, the pagination or the filters echoed in the answer. Listing
 * leaves the stored jobs alone, so cases do not disturb each other. Where the order hangs on the
 * time of saving, the tests pause between saves.
 */
#include <cstdio>

#include "private_server/jobs/jobs_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using ChequeJobList = JobsHost;

// All four filters are in the expected echo; one that was not set is an empty string, not a
// missing member.
Json applied(const char* search, const char* bank_id, const char* from, const char* to) {
  return {{"bankId", bank_id}, {"createdDateFrom", from}, {"createdDateTo", to}, {"search", search}};
}

Json pagination(uint64_t page, uint64_t page_size, uint64_t total, uint64_t total_pages, bool previous, bool next) {
  return {{"hasNextPage", next}, {"hasPreviousPage", previous}, {"page", page},
          {"pageSize", page_size}, {"total", total}, {"totalPages", total_pages}};
}

std::string job_id(int n) { return "job-" + std::to_string(n); }

// Ids job-<first>, job-<first - 1>, ... of `count` jobs.
std::vector<std::string> descending(int first, int count) {
  std::vector<std::string> ids;
  for (int n = first; n > first - count; --n) ids.push_back(job_id(n));
  return ids;
}

TEST_F(ChequeJobList, PagesCutTheNewestFirstListAsAsked) {
  // job-0 was created first; job-24 last. Saved in a shuffled order so the store's order differs.
  for (int i = 0; i < 25; ++i) {
    // 7 and 25 share no factor, so n takes each value from 0 to 24 once: 0, 7, 14, 21, 3, 10 and
    // so on.
    const int n = (i * 7) % 25;
    char created[40];
    // Day n + 1 runs from 1 to 25, so each job has its own valid date and a higher number means a
    // newer job.
    std::snprintf(created, sizeof created, "2025-03-%02dT10:00:00+00:00", n + 1);
    save_job({{"id", job_id(n)}, {"createdAt", created}});
  }
  struct Case {
    const char* query;
    Json pagination;
    std::vector<std::string> ids;
  };
  // The page size is 10 by default and is held between 1 and 50; page 0 counts as 1. With 25 jobs
  // and pageSize=7 there are 4 pages, and page 4 skips 21 jobs, leaving job-3 to job-0. A page
  // past the end stays as asked, with no jobs and a previous page. An empty result still counts
  // one page. Page 4294967295 at size 50 skips more jobs than 32 bits can count. Unknown names,
  // such as "Page", are ignored even when repeated.
  const Case cases[] = {
      {"", pagination(1, 10, 25, 3, false, true), descending(24, 10)},
      {"?page=2", pagination(2, 10, 25, 3, true, true), descending(14, 10)},
      {"?page=3", pagination(3, 10, 25, 3, true, false), descending(4, 5)},
      {"?page=0&pageSize=0", pagination(1, 1, 25, 25, false, true), descending(24, 1)},
      {"?pageSize=500", pagination(1, 50, 25, 1, false, false), descending(24, 25)},
      {"?pageSize=25", pagination(1, 25, 25, 1, false, false), descending(24, 25)},
      {"?pageSize=7&page=4", pagination(4, 7, 25, 4, true, false), descending(3, 4)},
      {"?page=007&pageSize=4", pagination(7, 4, 25, 7, true, false), descending(0, 1)},
      {"?page=7", pagination(7, 10, 25, 3, true, false), {}},
      {"?page=2&pageSize=50", pagination(2, 50, 25, 1, true, false), {}},
      {"?page=4294967295&pageSize=50", pagination(4294967295, 50, 25, 1, true, false), {}},
      {"?page=2&search=nothing-like-it", pagination(2, 10, 0, 1, true, false), {}},
      {"?search=nothing-like-it", pagination(1, 10, 0, 1, false, false), {}},
      {"?Page=3&other=1&other=2", pagination(1, 10, 25, 3, false, true), descending(24, 10)},
  };
  for (const auto& c : cases) {
    const Json answer = list(c.query);
    EXPECT_EQ(answer.at("pagination"), c.pagination) << c.query;
    EXPECT_EQ(ids_of(answer.at("jobs")), c.ids) << c.query;
  }
}

TEST_F(ChequeJobList, QueriesThatDoNotDecodeAreRefusedBeforeTheGate) {
  // A page number has to fit 32 unsigned bits, so 4294967296 is one too many, and %2B1 decodes to
  // "+1", whose sign is refused. A known name given twice is refused even when both values are the
  // same or empty.
  const char* queries[] = {
      "?page=-1",         "?page=1.5",          "?page=",        "?page=ten",
      "?page=4294967296", "?pageSize=99999999999999999999",   "?page=%2B1",
      "?page=1&page=1",   "?search=a&search=b", "?bankId=&bankId=", "?createdDateFrom=x&createdDateFrom=x",
      "?createdDateTo=1&createdDateTo=2",
  };
  for (const char* query : queries) {
    // The sender is a device the gate would turn away, so a 400 with the decoding text shows that
    // the query is read first.
    const auto answer = get(std::string(jobs_path) + query, stranger_device);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << query;
    EXPECT_TRUE(answer.body.starts_with("Failed to deserialize query string: ")) << query << ": " << answer.body;
  }
  EXPECT_NE(get(std::string(jobs_path) + "?page=1&page=2").body.find("duplicate field `page`"), std::string::npos);
  EXPECT_NE(get(std::string(jobs_path) + "?pageSize=x").body.find("pageSize"), std::string::npos);
}

TEST_F(ChequeJobList, SearchLooksAtTheJobsOwnTextsIgnoringCase) {
  // The texts differ from field to field, so most terms below can match through one field only.
  save_job({{"id", "harbour"},
            {"customer", "\xc3\xa9lodie martin"},  // élodie
            {"voucherNo", "V-100"},
            {"unit", "Tower 3"},
            {"payee", "Dana"},
            {"bank", {{"id", "b1"}, {"name", "Harbour Bank"}}},
            {"template", {{"name", "Classic Blue"}}},
            {"cheques", {{{"payee", "Hidden Payee"}}}}});
  // Neither job carries createdAt, so the time of saving decides the order; the pause makes
  // "marina" the newer one, listed first.
  next_millisecond();
  // The number, the null and the bank given as plain text check that members of an unexpected type
  // do not upset the search.
  save_job({{"id", "marina"},
            {"payee", "Sofia Reyes"},
            {"contactNo", "555 0199"},
            {"propertyRef", "Marina Heights"},
            {"voucherNo", 12345},
            {"customer", nullptr},
            {"bank", "Harbour"},
            {"template", {{"name", "Gold"}}}});
  struct Case {
    const char* search;  // as sent in the query
    const char* applied;
    std::vector<std::string> ids;
  };
  // The query is decoded, then trimmed: "+heights%09" becomes "heights" between a space and a tab,
  // and is echoed without them. The echo keeps the caller's capitals, although matching ignores
  // case. A search of blanks only trims to nothing and so filters nothing.
  const Case cases[] = {
      {"MARTIN", "MARTIN", {"harbour"}},
      {"%C3%89LODIE", "\xc3\x89LODIE", {"harbour"}},  // ÉLODIE
      {"ELODIE", "ELODIE", {}},                       // an accent is another letter
      {"v-1", "v-1", {"harbour"}},
      {"tower", "tower", {"harbour"}},
      {"dana", "dana", {"harbour"}},
      {"bank", "bank", {"harbour"}},
      {"blue", "blue", {"harbour"}},
      {"hidden", "hidden", {}},  // single cheques' payees are not searched
      {"sofia", "sofia", {"marina"}},
      {"0199", "0199", {"marina"}},
      {"+heights%09", "heights", {"marina"}},
      {"gold", "gold", {"marina"}},
      {"12345", "12345", {}},  // a number is no text
      {"h", "h", {"marina", "harbour"}},
      {"%20+%20", "", {"marina", "harbour"}},
      {"", "", {"marina", "harbour"}},
  };
  for (const auto& c : cases) {
    const Json answer = list(std::string("?search=") + c.search);
    EXPECT_EQ(ids_of(answer.at("jobs")), c.ids) << c.search;
    EXPECT_EQ(answer.at("filters").at("applied"), applied(c.applied, "", "", "")) << c.search;
  }
}

TEST_F(ChequeJobList, BankFilterMatchesTheIdExactlyAfterTrimming) {
  // The dates fall from one job to the next, which fixes the unfiltered order as lower, upper,
  // numeric.
  save_job({{"id", "lower"}, {"bank", {{"id", "b1"}, {"name", "One"}}}, {"createdAt", "2025-01-03T00:00:00+00:00"}});
  save_job({{"id", "upper"}, {"bank", {{"id", "B1"}, {"name", "One"}}}, {"createdAt", "2025-01-02T00:00:00+00:00"}});
  // This id is a number, so the query text "1" must not match it.
  save_job({{"id", "numeric"}, {"bank", {{"id", 1}}}, {"createdAt", "2025-01-01T00:00:00+00:00"}});
  struct Case {
    const char* bank_id;
    const char* applied;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"b1", "b1", {"lower"}},
      {"+b1%20", "b1", {"lower"}},
      {"B1", "B1", {"upper"}},
      {"1", "1", {}},
      {"%20", "", {"lower", "upper", "numeric"}},
  };
  for (const auto& c : cases) {
    const Json answer = list(std::string("?bankId=") + c.bank_id);
    EXPECT_EQ(ids_of(answer.at("jobs")), c.ids) << c.bank_id;
    EXPECT_EQ(answer.at("filters").at("applied"), applied("", c.applied, "", "")) << c.bank_id;
  }
}

TEST_F(ChequeJobList, DateBoundsSelectByTheUtcCreationDateInclusively) {
  // The first two sit on either side of midnight UTC, one millisecond apart, to test the edge of a
  // day. The last four have no readable date in their first ten bytes, so a valid bound on either
  // side leaves them out.
  const std::pair<const char*, Json> jobs[] = {
      {"tenth", "2025-03-10T23:59:59.999+00:00"},
      {"eleventh", "2025-03-11T00:00:00+00:00"},
      {"twelfth", "2025-03-12T08:00:00+00:00"},
      {"short", "2025-03-1"},
      {"split-char", "2025-03-1\xc3\xa9T00:00:00+00:00"},  // bytes 10 and 11 are one "é"
      {"numeric", 20250311},
      {"missing", nullptr},
  };
  for (const auto& [id, created] : jobs) {
    // Saving always gives a record createdAt; only a record stored otherwise can lack it.
    if (created.is_null()) {
      store("cheque-job", {{"id", id}});
    } else {
      save_job({{"id", id}, {"createdAt", created}});
    }
    // Jobs without a usable createdAt are ordered by their update time, so these must differ.
    next_millisecond();
  }
  struct Case {
    const char* query;
    Json applied;
    std::vector<std::string> ids;
  };
  // Unfiltered, the order is that of createdAt compared as bytes, highest first. The first byte of
  // "é" is above any digit, so "split-char" leads; "short" is a prefix of the other texts and
  // follows them. The missing and the numeric value tie behind all texts, and "missing" was stored
  // later. A from bound after the to bound selects nothing; the two are not swapped. "abcd-ef-gh"
  // sorts after each of the dates, so as a lower bound it leaves no job.
  const Case cases[] = {
      {"", applied("", "", "", ""),
       {"split-char", "twelfth", "eleventh", "tenth", "short", "missing", "numeric"}},
      {"?createdDateFrom=2025-03-11", applied("", "", "2025-03-11", ""), {"twelfth", "eleventh"}},
      {"?createdDateFrom=11/03/2025", applied("", "", "11/03/2025", ""), {"twelfth", "eleventh"}},
      {"?createdDateFrom=%202025-03-10+", applied("", "", "2025-03-10", ""), {"twelfth", "eleventh", "tenth"}},
      {"?createdDateTo=2025-03-11", applied("", "", "", "2025-03-11"), {"eleventh", "tenth"}},
      {"?createdDateFrom=11/03/2025&createdDateTo=2025-03-11", applied("", "", "11/03/2025", "2025-03-11"),
       {"eleventh"}},
      {"?createdDateFrom=2025-03-12&createdDateTo=2025-03-11", applied("", "", "2025-03-12", "2025-03-11"), {}},
      // Unreadable bounds are no bounds, yet echoed as sent.
      {"?createdDateFrom=2025/03/11", applied("", "", "2025/03/11", ""),
       {"split-char", "twelfth", "eleventh", "tenth", "short", "missing", "numeric"}},
      {"?createdDateTo=1/3/2025", applied("", "", "", "1/3/2025"),
       {"split-char", "twelfth", "eleventh", "tenth", "short", "missing", "numeric"}},
      // Any 10 bytes with dashes in the date's places are a bound; digits are not required.
      {"?createdDateFrom=abcd-ef-gh", applied("", "", "abcd-ef-gh", ""), {}},
  };
  for (const auto& c : cases) {
    const Json answer = list(c.query);
    EXPECT_EQ(ids_of(answer.at("jobs")), c.ids) << c.query;
    EXPECT_EQ(answer.at("filters").at("applied"), c.applied) << c.query;
  }
}

TEST_F(ChequeJobList, EqualCreationTimesKeepTheMostRecentlyUpdatedFirst) {
  const char* created = "2025-03-10T09:00:00+00:00";
  save_job({{"id", "a"}, {"createdAt", created}});
  next_millisecond();
  save_job({{"id", "b"}, {"createdAt", created}});
  next_millisecond();
  save_job({{"id", "c"}, {"createdAt", "2025-03-09T09:00:00+00:00"}});
  // c was saved last but was created a day earlier, so it stays behind the tied pair; b leads a
  // because it was saved later.
  EXPECT_EQ(ids_of(list().at("jobs")), (std::vector<std::string>{"b", "a", "c"}));
  next_millisecond();
  // Saving a again with the same createdAt renews only its update time, which is enough to move it
  // ahead of b.
  save_job({{"jobId", "a"}, {"createdAt", created}});
  EXPECT_EQ(ids_of(list().at("jobs")), (std::vector<std::string>{"a", "b", "c"}));
  // A save without createdAt takes the time of the save, so it leads.
  next_millisecond();
  save_job({{"jobId", "c"}});
  EXPECT_EQ(ids_of(list().at("jobs")), (std::vector<std::string>{"c", "a", "b"}));

  // Enough ties that an unstable sort would show.
  std::vector<std::string> expected = {"c", "a", "b"};
  for (int n = 0; n < 30; ++n) {
    next_millisecond();
    save_job({{"id", job_id(n)}, {"createdAt", "2025-03-08T09:00:00+00:00"}});
    // Each new job shares its creation time with the earlier ones of the loop and is newer by
    // update, so it goes to the front of that group, right behind the three jobs with later dates.
    // The end result is c, a, b, job-29 down to job-0.
    expected.insert(expected.begin() + 3, job_id(n));
  }
  // There are 33 jobs, more than the default page of 10 would show.
  EXPECT_EQ(ids_of(list("?pageSize=50").at("jobs")), expected);
}

TEST_F(ChequeJobList, BankOptionsNameEverySavedJobsBankWhateverTheFilters) {
  // Jobs are saved in this order, so a later row is newer. A bank is offered only if its id and
  // name are both texts: the numeric id 7 and the nameless b4 drop out, while the empty texts
  // stay.
  const Json banks[] = {
      {{"id", "b1"}, {"name", "Harbour Bank of the Gulf"}},
      {{"id", "b3"}, {"name", "Zenith"}},
      {{"id", "b1"}, {"name", "Harbour"}},  // newer: its name wins
      {{"id", 7}, {"name", "Numeric"}},
      {{"id", "b2"}, {"name", "alpha bank"}},
      {{"id", "b4"}},
      {{"id", ""}, {"name", ""}},
      {{"id", "b6"}, {"name", "Zenith"}},  // newer than b3: first of the two
  };
  int n = 0;
  for (const auto& bank : banks) {
    save_job({{"id", job_id(n++)}, {"bank", bank}});
    next_millisecond();
  }
  // A bank given as plain text has no id or name and yields no option.
  save_job({{"id", job_id(n++)}, {"bank", "b5"}});
  // Options are sorted by name in byte order, so capitals come before small letters and "alpha
  // bank" is last. The two banks named "Zenith" stand with the more recently saved one first.
  const Json expected = Json::array({{{"id", ""}, {"name", ""}},
                                     {{"id", "b1"}, {"name", "Harbour"}},
                                     {{"id", "b6"}, {"name", "Zenith"}},
                                     {{"id", "b3"}, {"name", "Zenith"}},
                                     {{"id", "b2"}, {"name", "alpha bank"}}});
  // The second query matches no job and asks for a page past the end, yet the options must be the
  // same.
  for (const char* query : {"", "?bankId=b2&search=zz&createdDateFrom=2000-01-01&page=9"}) {
    EXPECT_EQ(list(query).at("filters").at("options").at("banks"), expected) << query;
  }
}

TEST_F(ChequeJobList, TheAnswerHoldsFiltersJobsAndPaginationWithImagesOnTheCallersAddress) {
  const std::string key = "5d1f7a3e-2b4c-4d6e-8f90-a1b2c3d4e5f6.png";
  // The two images are stored under different addresses, so both have to be rewritten, whatever
  // address they were saved with.
  const Json job = save_job({{"bank", {{"id", "b1"}, {"name", "Harbour"}, {"logoUrl", "http://127.0.0.1:3584/assets/" + key}}},
                             {"template", {{"imageUrl", "http://10.0.0.5:3584/assets/" + key}}}});
  Json shown = job;
  shown["bank"]["logoUrl"] = "http://192.168.1.20:3584/assets/" + key;
  shown["template"]["imageUrl"] = "http://192.168.1.20:3584/assets/" + key;
  // The last argument is the address the caller used to reach the host; the image links in the
  // answer must carry it.
  const auto answer = get(jobs_path, host_device, "192.168.1.20:3584");
  EXPECT_EQ(answer.header("Content-Type"), "application/json");
  EXPECT_EQ(json_of(answer),
            (Json{{"filters", {{"applied", applied("", "", "", "")},
                               {"options", {{"banks", {{{"id", "b1"}, {"name", "Harbour"}}}}}}}},
                  {"jobs", {shown}},
                  {"pagination", pagination(1, 10, 1, 1, false, false)}}));
  EXPECT_EQ(stored("cheque-job", job.at("id").get<std::string>()), job) << "listing changes nothing stored";
}

}  // namespace
}  // namespace tolvane::private_server
