/*
 * Checks saving, listing and deleting of cheque jobs and payment vouchers over HTTP, and who may
 * do so. Both kinds follow the same saving rules, so one table of bodies runs against both routes,
 * and answers are compared with what storage holds afterwards. One list of requests, job_requests,
 * serves the tests of the gate, of a host not yet set up and of failing storage. A request added
 * there is therefore covered by all three.
 */
#include <regex>

#include "private_server/database/listed_values.hpp"
#include "private_server/database/raw_database.hpp"
#include "private_server/jobs/jobs_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using ChequeJobs = JobsHost;

// The third group must start with the version digit 4 and the fourth with 8, 9, a or b, the
// variant digits of a random UUID. Capitals are not accepted.
bool is_uuid_v4(const Json& id) {
  static const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return id.is_string() && std::regex_match(id.get<std::string>(), shape);
}

// Ties a route to the record type under which its saves are stored.
struct Save {
  const char* path;
  const char* type;
};
const Save saves[] = {{jobs_path, "cheque-job"}, {vouchers_path, "payment-voucher"}};

TEST_F(ChequeJobs, SavingStoresTheBodyWholeUnderTheJobIdOrItsOwnId) {
  struct Case {
    Json body;
    std::optional<std::string> id;  // none: a fresh UUID
  };
  // A jobId that is a text with more than blanks wins, and is used untrimmed, as " padded " shows.
  // Otherwise the body's id is taken under the same conditions, and if that fails too the record
  // gets a new UUID. Numbers, null and objects count as no id.
  const Case cases[] = {
      {{{"payee", "Dana"}}, std::nullopt},
      {{{"jobId", "  "}, {"payee", "Dana"}}, std::nullopt},
      {{{"jobId", ""}, {"id", "body-id"}}, "body-id"},
      {{{"jobId", "job-id"}, {"id", "body-id"}}, "job-id"},
      {{{"jobId", " padded "}}, " padded "},
      {{{"jobId", 42}, {"id", "kept"}}, "kept"},
      {{{"jobId", nullptr}}, std::nullopt},
      {{{"jobId", {{"id", "inner"}}}}, std::nullopt},
      {{{"id", " \t"}}, std::nullopt},
      {{{"id", 42}}, std::nullopt},
  };
  for (const auto& save : saves) {
    for (const auto& c : cases) {
      // The loop variable hides the fixture's save(), so the call has to go through this.
      const Json job = this->save(save.path, c.body);
      if (c.id) {
        EXPECT_EQ(job.at("id"), *c.id) << save.path << " " << c.body;
      } else {
        EXPECT_TRUE(is_uuid_v4(job.at("id"))) << save.path << " " << c.body << " gave " << job;
      }
      // The record is the body without jobId, plus the id and the two times. None of the bodies
      // has a createdAt, so it must equal updatedAt exactly.
      Json expected = c.body;
      expected.erase("jobId");
      expected["id"] = job.at("id");
      expected["createdAt"] = job.at("updatedAt");
      expected["updatedAt"] = job.at("updatedAt");
      EXPECT_EQ(job, expected) << save.path << " " << c.body;
      EXPECT_EQ(stored(save.type, job.at("id").get<std::string>()), job) << save.path << " " << c.body;
    }
  }
}

TEST_F(ChequeJobs, SavingAgainReplacesTheJobWithAFreshCreationTime) {
  const Json first = save_job({{"id", "j1"}, {"payee", "Dana"}, {"memo", "rent"}});
  // Without the pause the second creation time might equal the first, and the comparison below
  // needs a later one.
  next_millisecond();
  const Json again = save_job({{"jobId", "j1"}, {"payee", "Dana Stone"}});
  EXPECT_EQ(again, (Json{{"id", "j1"}, {"payee", "Dana Stone"}, {"createdAt", again.at("updatedAt")},
                         {"updatedAt", again.at("updatedAt")}}))
      << "replaced whole, memo gone";
  EXPECT_GT(again.at("createdAt").get<std::string>(), first.at("createdAt").get<std::string>());
  EXPECT_EQ(listed_values(storage().list_resources("cheque-job").value()), std::vector<Json>{again});

  // A createdAt that the body carries is kept whatever it holds.
  for (const Json& created : {Json(nullptr), Json(5), Json("then")}) {
    // What counts is that the member is present, not its value: even null is kept and not replaced
    // by the time of saving.
    const Json job = save_job({{"jobId", "j1"}, {"createdAt", created}});
    EXPECT_EQ(job.at("createdAt"), created);
    EXPECT_NE(job.at("updatedAt"), created);
  }
}

TEST_F(ChequeJobs, EveryVoucherSaveMakesANewVoucherListedNewestFirst) {
  EXPECT_EQ(ok(get(vouchers_path)), (Json{{"jobs", Json::array()}}));
  // The voucher has no id, so saving the same body twice gives two records with different UUIDs.
  const Json voucher = {{"voucherNo", "V-7"}, {"totalAmount", "1,000.00"}};
  const Json first = save(vouchers_path, voucher);
  next_millisecond();
  const Json second = save(vouchers_path, voucher);
  EXPECT_NE(first.at("id"), second.at("id"));
  EXPECT_EQ(ok(get(vouchers_path)), (Json{{"jobs", {second, first}}}));
}

TEST_F(ChequeJobs, VoucherListsPointImagesAtTheCallersAddress) {
  const std::string key = "5d1f7a3e-2b4c-4d6e-8f90-a1b2c3d4e5f6.png";
  // The same link also stands in a member that is not an image, which must come back unchanged.
  const Json voucher = save(vouchers_path, {{"bank", {{"logoUrl", "http://127.0.0.1:3584/assets/" + key}}},
                                            {"other", "http://127.0.0.1:3584/assets/" + key}});
  const Json listed = ok(get(vouchers_path, host_device, "192.168.1.20:3584")).at("jobs").at(0);
  Json expected = voucher;
  expected["bank"]["logoUrl"] = "http://192.168.1.20:3584/assets/" + key;
  EXPECT_EQ(listed, expected) << "only the image members move";
  EXPECT_EQ(stored("payment-voucher", voucher.at("id").get<std::string>()), voucher);
}

TEST_F(ChequeJobs, DeletingRemovesExactlyTheNamedJob) {
  save_job({{"id", "j1"}});
  const Json kept = save_job({{"id", "j2"}});
  // The id is matched as sent: " j2" with its leading space does not delete j2. Deleting j1 a
  // second time, or an id that never existed, still answers success.
  for (const char* job_id : {" j2", "j1", "j1", "never-there"}) {
    EXPECT_EQ(ok(send_json("DELETE", jobs_path, {{"jobId", job_id}})), (Json{{"success", true}})) << job_id;
  }
  EXPECT_EQ(listed_values(storage().list_resources("cheque-job").value()), std::vector<Json>{kept});
}

TEST_F(ChequeJobs, BadRequestsAreRefusedAndChangeNothing) {
  const Json kept = save_job({{"id", "j1"}});
  const Json object_required = error_of("A JSON object is required.");
  const Json job_id_required = error_of("jobId is required.");
  struct Case {
    const char* method;
    const char* path;
    Json body;
    Json error;
  };
  // A save needs an object as its body. A delete reports the missing jobId even when the body is
  // an array, and does not accept id in its place.
  const Case cases[] = {
      {"POST", jobs_path, Json::array({{{"id", "j9"}}}), object_required},
      {"POST", jobs_path, "j9", object_required},
      {"POST", jobs_path, nullptr, object_required},
      {"POST", vouchers_path, 7, object_required},
      {"POST", vouchers_path, Json::array(), object_required},
      {"DELETE", jobs_path, Json::object(), job_id_required},
      {"DELETE", jobs_path, {{"jobId", ""}}, job_id_required},
      {"DELETE", jobs_path, {{"jobId", " \n"}}, job_id_required},
      {"DELETE", jobs_path, {{"jobId", 1}}, job_id_required},
      {"DELETE", jobs_path, {{"id", "j1"}}, job_id_required},
      {"DELETE", jobs_path, Json::array({"j1"}), job_id_required},
  };
  for (const auto& c : cases) {
    const auto answer = send_json(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(json_of(answer), c.error) << c.method << " " << c.path << " " << c.body;
  }
  EXPECT_EQ(listed_values(storage().list_resources("cheque-job").value()), std::vector<Json>{kept});
  EXPECT_EQ(listed_values(storage().list_resources("payment-voucher").value()), std::vector<Json>{});

  // No updating a job in place, and no deleting a voucher.
  for (const auto& [method, path] : {std::pair{"PUT", jobs_path}, std::pair{"PUT", vouchers_path},
                                     std::pair{"DELETE", vouchers_path}}) {
    EXPECT_EQ(send_json(method, path, {{"jobId", "j1"}}).status, 405) << method << " " << path;
  }
  EXPECT_EQ(listed_values(storage().list_resources("cheque-job").value()), std::vector<Json>{kept});
}

// The order and the fixed ids matter: run in full by an accepted device, these requests delete j1
// and leave an "intruder" record of each type, which the gate test looks for.
const GuardedRequest job_requests[] = {
    {"GET", jobs_path, std::nullopt},
    {"GET", std::string(jobs_path) + "?page=1&search=x", std::nullopt},
    {"POST", jobs_path, Json{{"id", "intruder"}}},
    {"DELETE", jobs_path, Json{{"jobId", "j1"}}},
    {"GET", vouchers_path, std::nullopt},
    {"POST", vouchers_path, Json{{"id", "intruder"}}},
};

TEST_F(ChequeJobs, OnlyTheHostAndPairedWorkstationsReachJobsAndVouchers) {
  // j1 is there so that a DELETE slipping past the gate would show as a lost record.
  const Json job = save_job({{"id", "j1"}});
  const Json not_paired = {{"code", "registration_invalid"}, {"error", "This workstation is not paired with the Private host."}};
  // The host's own id in other capitals is a stranger too.
  expect_gate_refuses(job_requests, {"MAC-BANKS-HOST"});
  // The gate comes before any look at the body.
  EXPECT_EQ(json_of(send_json("POST", jobs_path, Json::array(), stranger_device)), not_paired);
  EXPECT_EQ(listed_values(storage().list_resources("cheque-job").value()), std::vector<Json>{job});
  EXPECT_EQ(listed_values(storage().list_resources("payment-voucher").value()), std::vector<Json>{});

  // The same requests now come from a paired workstation and must take effect, which proves that
  // the refusals above were due to the sender.
  expect_paired_workstation_served(job_requests);
  EXPECT_FALSE(stored("cheque-job", "j1"));
  EXPECT_TRUE(stored("cheque-job", "intruder"));
  EXPECT_TRUE(stored("payment-voucher", "intruder"));
}

TEST_F(ChequeJobs, BeforeSetUpEveryRouteAnswersNotActivated) { expect_not_activated_before_set_up(job_requests); }

TEST_F(ChequeJobs, StorageFailuresAnswer500WithTheStorageText) {
  RawDatabase raw(host.app_data.path / "private" / "tolvane-private.sqlite3");
  // Renaming the table under the running host makes any statement that names it fail, while the
  // database file itself stays usable.
  raw.exec("ALTER TABLE private_resources RENAME TO private_resources_away");
  for (const auto& request : job_requests) {
    const auto answer = send(request.method, request.path, request.body);
    EXPECT_EQ(answer.status, 500) << request.method << " " << request.path;
    const Json error = json_of(answer);
    // The gate's refusals carry a code, so its absence shows that the error comes from storage.
    EXPECT_FALSE(error.contains("code")) << error;
    EXPECT_NE(error.value("error", "").find("no such table: private_resources"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tolvane::private_server
