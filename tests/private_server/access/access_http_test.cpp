/*
 * Drives a real Private host over loopback HTTP and checks who is let in, what set-up, pairing and
 * account updates answer, and what they leave stored. Fixture tests send requests through small
 * helpers to the host's port and look at the stored rows through a second database connection.
 * Order matters: a profile must be activated before pairing or an update can succeed, and a
 * workstation must be paired or seeded before the gate admits it. Two tests outside the fixture
 * call the set-up handler and the gate directly, with peers and header values a loopback client
 * cannot deliver.
 */
#include <gtest/gtest.h>

#include <thread>

#include <future>
#include <set>

#include "private_server/api/access_state.hpp"
#include "private_server/api/handler_registry.hpp"
#include "private_server/api/host_setup.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/database/listed_values.hpp"
#include "private_server/database/raw_database.hpp"
#include "private_server/server/test_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using testing::body_request;
using testing::get_request;
using testing::HttpAnswer;
using testing::send_once;
using testing::start_host;
using testing::stop_host;
using testing::host_status;
using testing::listed_values;
using testing::TestHost;

// The lower-case prefix matters: the gate test sends the same id in capitals and expects a
// refusal.
constexpr const char* host_id = "mac-HOST-0001";
constexpr const char* logo_key = "0f8e2c1a-5b7d-4e3f-9a21-6c4d8b0e7f12.png";

// Builds a new object on each call, so a test can change its copy and still compare the stored
// profile with an unchanged one. Set-up insists on two of the members: deploymentMode must be
// exactly "private" and deviceId must be text that is not blank.
Json host_profile() {
  return Json{{"appType", "GENERAL"},
              {"companyAddress", "1 Quay Street"},
              {"companyLogoUrl", std::string("http://127.0.0.1:3584/assets/") + logo_key},
              {"companyName", "Fernside Ltd"},
              {"deploymentMode", "private"},
              {"deviceId", host_id},
              {"deviceName", "Front desk"},
              {"safetyPasswordRequired", true},
              {"safetyPasswordVerifier", "pbkdf2_sha256$1$salt$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="}};
}

// A body that does not parse is recorded as a failure together with its text, and an empty Json
// comes back so that the caller still has a value to compare.
Json json_of(const HttpAnswer& answer) {
  auto parsed = support::parse_json(answer.body);
  if (!parsed) ADD_FAILURE() << "not JSON: " << answer.body;
  return parsed.value_or(Json());
}

// Ends with its own line break, so further headers can be appended directly. The id goes in
// unescaped, which lets tests send tabs and bytes above 126.
std::string device_header(std::string_view device_id) { return "X-Device-Id: " + std::string(device_id) + "\r\n"; }

// The expected refusals are compared as whole objects, so an additional member in an answer fails
// a test just as a wrong text does.
const Json not_activated = {{"code", "registration_invalid"}, {"error", "Private host is not activated."}};
const Json not_paired = {{"code", "registration_invalid"}, {"error", "This workstation is not paired with the Private host."}};
const Json removed = {{"code", "registration_invalid"}, {"error", "This workstation has been removed from the Private host."}};
const Json bad_code = {{"code", "pairing_code_invalid"}, {"error", "The pairing code is not valid."}};

// The real Private host with LAN sharing on (so it has a pairing code), reached on loopback.
struct AccessHost : ::testing::Test {
  TestHost host{registered_handlers()};
  // The helpers send to this port. A test that starts the host again has to set it from the new
  // status first, as the sharing test does.
  uint16_t port = 0;

  // A fatal failure here keeps the test body from running, so no request is sent to port 0.
  void SetUp() override {
    const auto started = start_host(*host.manager, true);
    ASSERT_TRUE(started) << started.error();
    port = testing::port_of(*started);
  }

  std::filesystem::path data_dir() const { return host.app_data.path / "private"; }

  // A second connection to the host's database, for what no endpoint shows.
  Database storage() const { return Database::initialize(data_dir()).value(); }

  // Asks the manager on each call instead of keeping the code, because wrong attempts and restarts
  // replace it. Gives an empty string while there is no code.
  std::string pairing_code() {
    const auto status = host_status(*host.manager);
    return status.value().pairing_code.value_or("");
  }

  // ASSERT macros cannot be used in a function that returns a value, so a missing answer is
  // recorded as a failure and a default one is returned; the test then carries on.
  HttpAnswer send(const std::string& request) {
    auto answer = send_once(port, request);
    if (!answer) ADD_FAILURE() << "no answer to " << request;
    return answer.value_or(HttpAnswer{});
  }
  HttpAnswer get(std::string_view path, std::string_view headers = "") { return send(get_request(path, headers)); }
  HttpAnswer send_json(std::string_view method, std::string_view path, const Json& body, std::string_view headers = "") {
    return send(body_request(method, path, "application/json", support::to_compact_json(body), headers));
  }

  HttpAnswer validate_as(std::string_view device_id) { return get("/api/app/validate", device_header(device_id)); }
  HttpAnswer activate(const Json& body) { return send_json("POST", "/api/private/activate", body); }
  // The id and the code are written into `extra` last, so they replace members of the same name.
  // With nullopt the pairingCode member is left out altogether. The id travels in the body and no
  // device header is sent, as the device is not yet known to the host.
  HttpAnswer pair(std::string_view device_id, const std::optional<std::string>& code, Json extra = Json::object()) {
    extra["deviceId"] = device_id;
    if (code) extra["pairingCode"] = *code;
    return send_json("POST", "/api/private/pair", extra);
  }
  HttpAnswer update_account(std::string_view device_id, const Json& body) {
    return send_json("PUT", "/api/app/account", body, device_header(device_id));
  }

  // The ASSERT leaves only this helper, not the calling test, which goes on after a failure.
  // Calling it again puts the original profile back, which the account table test relies on
  // between its cases.
  void set_up_host() {
    const auto answer = activate(Json{{"registration", host_profile()}});
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  void pair_workstation(std::string_view device_id) {
    const auto answer = pair(device_id, pairing_code());
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  // Opens a new connection for each read, so it shows what the host has really written rather than
  // what it answered. Without a stored profile the result is an empty Json.
  Json stored_profile() { return storage().load_workspace_profile().value().value_or(Json()); }
  std::optional<Json> stored_workstation(std::string_view device_id) {
    return storage().get_resource("workstation", device_id).value();
  }
};

TEST_F(AccessHost, BeforeSetUpTheGateAndPairingAnswerNotActivated) {
  const auto validate = validate_as(host_id);
  EXPECT_EQ(validate.status, 401);
  EXPECT_EQ(json_of(validate), not_activated);

  // The code sent is the current one, so the refusal comes from the missing profile. Pairing
  // answers with the same status and text as the gate, but without the code member.
  const auto pairing = pair("mac-W1", pairing_code());
  EXPECT_EQ(pairing.status, 401);
  EXPECT_EQ(json_of(pairing), (Json{{"error", "Private host is not activated."}}));
}

TEST_F(AccessHost, GateAdmitsTheHostAndPairedWorkstationsOnly) {
  set_up_host();
  pair_workstation("mac-PAIRED");
  auto direct = storage();
  // Writes rows straight to the table, because pairing stores the status "active" and could not
  // produce the other states.
  const auto seed = [&](std::string_view id, Json record) {
    record["deviceId"] = id;
    ASSERT_TRUE(direct.upsert_resource("workstation", id, std::nullopt, record));
  };
  seed("mac-REVOKED", {{"status", "revoked"}});
  seed("mac-INACTIVE", {{"status", "inactive"}});
  seed("mac-NO-STATUS", Json::object());
  // This row exists and is active, yet its device is expected to be refused as not paired: a
  // header value with bytes above 126 is not accepted as an id, so the row is never matched.
  seed("mac-\xc3\xa9t\xc3\xa9", {{"status", "active"}});
  seed("mac-TAB\tBED", {{"status", "active"}});

  struct Case {
    const char* label;
    std::optional<std::string> header;
    int status;
    std::optional<Json> refusal;
  };
  // Among the stored workstations only "revoked" leads to the removed answer; "inactive" and a
  // missing status are still admitted. An absent header, an unknown id and an id in other case
  // share one refusal, so the caller cannot tell them apart.
  const Case cases[] = {
      {"host", host_id, 200, std::nullopt},
      {"paired workstation", "mac-PAIRED", 200, std::nullopt},
      {"status inactive", "mac-INACTIVE", 200, std::nullopt},
      {"no status", "mac-NO-STATUS", 200, std::nullopt},
      {"tab inside the id", "mac-TAB\tBED", 200, std::nullopt},
      {"unknown device", "mac-NOBODY", 403, not_paired},
      {"no header", std::nullopt, 403, not_paired},
      {"revoked", "mac-REVOKED", 403, removed},
      {"bytes above 126", "mac-\xc3\xa9t\xc3\xa9", 403, not_paired},
      {"host id in other case", "MAC-HOST-0001", 403, not_paired},
  };
  for (const auto& c : cases) {
    const auto answer = get("/api/app/validate", c.header ? device_header(*c.header) : "");
    EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body;
    // A case without a refusal is an admitted one, and there the body must say valid as well;
    // status 200 alone is not enough.
    if (c.refusal) {
      EXPECT_EQ(json_of(answer), *c.refusal) << c.label;
    } else {
      EXPECT_EQ(json_of(answer).value("valid", false), true) << c.label;
    }
  }
}

TEST_F(AccessHost, ValidateAnswersTheCallersOwnRecord) {
  set_up_host();
  pair_workstation("mac-W1");

  const Json host = json_of(validate_as(host_id));
  Json expected_host = host_profile();
  // The stored address has port 3584 but the answer does not: the part before /assets/ is rebuilt
  // from the address the request used, and the file name is kept.
  expected_host["companyLogoUrl"] = std::string("http://127.0.0.1/assets/") + logo_key;
  EXPECT_EQ(host, (Json{{"registration", expected_host}, {"valid", true}}));

  const Json workstation = json_of(validate_as("mac-W1")).at("registration");
  EXPECT_EQ(workstation.at("deviceId"), "mac-W1");
  EXPECT_EQ(workstation.at("companyName"), "Fernside Ltd");
  EXPECT_FALSE(workstation.contains("safetyPasswordVerifier"));
  EXPECT_EQ(workstation.at("safetyPasswordRequired"), true);

  // The password requirement follows the current profile, not the copy taken at pairing.
  Json relaxed = host_profile();
  relaxed["safetyPasswordRequired"] = false;
  // The profile is sent bare, without a registration member around it; set-up then takes the whole
  // body as the profile.
  ASSERT_EQ(activate(relaxed).status, 200);
  EXPECT_EQ(json_of(validate_as("mac-W1")).at("registration").at("safetyPasswordRequired"), false);
  // Third state of the requirement: with the member gone from the profile it is gone from the
  // workstation's answer too. The last check shows that the row written at pairing still says
  // true, so the value is worked out when answering and not stored back.
  Json silent = host_profile();
  silent.erase("safetyPasswordRequired");
  ASSERT_EQ(activate(silent).status, 200);
  EXPECT_FALSE(json_of(validate_as("mac-W1")).at("registration").contains("safetyPasswordRequired"));
  EXPECT_EQ(stored_workstation("mac-W1")->at("safetyPasswordRequired"), true);
}

TEST_F(AccessHost, LogoAddressFollowsTheHostAddressTheCallerUsed) {
  set_up_host();
  pair_workstation("mac-W1");
  const std::string lan_host = "Host: 192.168.1.20:3584\r\n";
  for (const char* device : {host_id, "mac-W1"}) {
    const std::string request = "GET /api/app/validate HTTP/1.1\r\n" + lan_host + device_header(device) + "\r\n";
    const Json registration = json_of(send(request)).at("registration");
    EXPECT_EQ(registration.at("companyLogoUrl"), std::string("http://192.168.1.20:3584/assets/") + logo_key) << device;
  }
  // The pairing request is written out by hand to carry the LAN Host header. Content-Length is the
  // byte size of the compact JSON, so the body must be serialised before the header is put
  // together.
  const std::string pairing = support::to_compact_json(Json{{"deviceId", "mac-W2"}, {"pairingCode", pairing_code()}});
  const std::string request = "POST /api/private/pair HTTP/1.1\r\n" + lan_host +
                              "Content-Type: application/json\r\nContent-Length: " + std::to_string(pairing.size()) +
                              "\r\n\r\n" + pairing;
  EXPECT_EQ(json_of(send(request)).at("registration").at("companyLogoUrl"),
            std::string("http://192.168.1.20:3584/assets/") + logo_key);

  // What is stored keeps the address it was given; addresses outside the assets folder stay.
  EXPECT_EQ(stored_profile().at("companyLogoUrl"), host_profile().at("companyLogoUrl"));
  EXPECT_EQ(stored_workstation("mac-W2")->at("companyLogoUrl"), host_profile().at("companyLogoUrl"));
  // This logo does not point into the host's assets folder, so its address must come back
  // unchanged whichever Host the caller used.
  Json remote_logo = host_profile();
  remote_logo["companyLogoUrl"] = "https://cdn.example.com/logo.png";
  ASSERT_EQ(activate(remote_logo).status, 200);
  EXPECT_EQ(json_of(validate_as(host_id)).at("registration").at("companyLogoUrl"), "https://cdn.example.com/logo.png");
}

TEST_F(AccessHost, PairingCopiesTheProfileWithoutTheVerifier) {
  set_up_host();
  // The two leading spaces belong to the id. Pairing stores the row under the id as sent, so the
  // lookup below needs them too; trimming it would leave the workstation unable to match its own
  // header.
  const auto answer = pair("  mac-W1", pairing_code(), {{"platform", "macos"}, {"appVersion", "2.56.1"}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json record = json_of(answer).at("registration");

  const auto stored = stored_workstation("  mac-W1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("registeredAt"), record.at("registeredAt"));
  for (const auto* member : {"appType", "companyName", "companyAddress", "deploymentMode", "safetyPasswordRequired"}) {
    EXPECT_EQ(stored->at(member), host_profile().at(member)) << member;
  }
  EXPECT_EQ(stored->at("deviceId"), "  mac-W1");
  EXPECT_EQ(stored->at("deviceName"), "Front desk");  // none sent: the profile's stays
  EXPECT_EQ(stored->at("platform"), "macos");
  EXPECT_EQ(stored->at("appVersion"), "2.56.1");
  EXPECT_EQ(stored->at("status"), "active");
  EXPECT_EQ(stored->at("registeredAt"), stored->at("lastSeenAt"));
  EXPECT_TRUE(stored->at("registeredAt").get<std::string>().ends_with("+00:00"));
  // The code sent with the request must not be kept in the record, nor the profile's verifier. The
  // answer is checked along with the row, since either could carry them.
  for (const auto* absent : {"safetyPasswordVerifier", "pairingCode", "id", "createdAt", "updatedAt"}) {
    EXPECT_FALSE(stored->contains(absent)) << absent;
    EXPECT_FALSE(record.contains(absent)) << absent;
  }
}

TEST_F(AccessHost, PairingTheSameDeviceTwiceLeavesOneFreshRecord) {
  set_up_host();
  // Starts from a revoked row, so the test also shows that pairing again brings a removed
  // workstation back to "active" in the same row.
  ASSERT_TRUE(storage().upsert_resource("workstation", "mac-W1", std::nullopt,
                                        Json{{"deviceId", "mac-W1"}, {"status", "revoked"}}));
  const auto first = pair("mac-W1", pairing_code(), {{"deviceName", "Old name"}});
  // Keeps the two pairings apart in time, since the last check needs their registeredAt values to
  // differ.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto second = pair("mac-W1", pairing_code(), {{"deviceName", "Back office"}});
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(second.status, 200);

  const auto listed = listed_values(storage().list_resources("workstation").value());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].at("deviceName"), "Back office");
  EXPECT_EQ(listed[0].at("status"), "active");
  EXPECT_EQ(listed[0].at("registeredAt"), json_of(second).at("registration").at("registeredAt"));
  EXPECT_NE(listed[0].at("registeredAt"), json_of(first).at("registration").at("registeredAt"));
}

TEST_F(AccessHost, PairingRefusesBadRequestsAndStoresNothing) {
  set_up_host();
  struct Case {
    const char* label;
    Json body;
    int status;
    Json error;
  };
  const Json missing_device = {{"error", "deviceId is required."}};
  // Values of the wrong type are not converted: the number 22222222 counts as a bad code and the
  // id 7 as a missing id. The three middle cases send the current code, so their 400 can only come
  // from the device id.
  const Case cases[] = {
      {"no code", {{"deviceId", "mac-W1"}}, 403, bad_code},
      {"wrong code", {{"deviceId", "mac-W1"}, {"pairingCode", "22222222"}}, 403, bad_code},
      {"code as a number", {{"deviceId", "mac-W1"}, {"pairingCode", 22222222}}, 403, bad_code},
      {"no device id", {{"pairingCode", pairing_code()}}, 400, missing_device},
      {"blank device id", {{"deviceId", " \t "}, {"pairingCode", pairing_code()}}, 400, missing_device},
      {"device id as a number", {{"deviceId", 7}, {"pairingCode", pairing_code()}}, 400, missing_device},
      {"array body", Json::array({"mac-W1"}), 400, missing_device},
  };
  for (const auto& c : cases) {
    const auto answer = send_json("POST", "/api/private/pair", c.body);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(json_of(answer), c.error) << c.label;
  }
  EXPECT_TRUE(storage().list_resources("workstation").value().empty());
}

TEST_F(AccessHost, FiveWrongCodesReplaceThePairingCode) {
  set_up_host();
  const std::string first = pairing_code();
  ASSERT_EQ(first.size(), pairing_code_length);
  // One attempt fewer than the limit must leave the code alone. With a limit of 5 the loop sends
  // WRONG1 to WRONG4, and the WRONG5 after it is the one that brings a new code. That fifth
  // request is itself answered with the same 403 as the others.
  for (int attempt = 1; attempt < pairing_code_attempt_limit; ++attempt) {
    EXPECT_EQ(pair("mac-GUESS", "WRONG" + std::to_string(attempt)).status, 403);
    EXPECT_EQ(pairing_code(), first) << "after " << attempt << " wrong codes";
  }
  EXPECT_EQ(pair("mac-GUESS", "WRONG5").status, 403);
  const std::string second = pairing_code();
  EXPECT_EQ(second.size(), pairing_code_length);
  EXPECT_NE(second, first);

  // The replaced code now counts as a wrong one. This single miss stays below the limit, so the
  // second code is still current for the next line.
  EXPECT_EQ(json_of(pair("mac-W1", first)), bad_code);
  EXPECT_EQ(pair("mac-W1", second).status, 200);
}

TEST_F(AccessHost, StatusShowsAPairingCodeOnlyWhileSharingOnTheNetwork) {
  const auto lan = host_status(*host.manager).value();
  ASSERT_TRUE(lan.pairing_code);
  for (const char c : *lan.pairing_code) EXPECT_NE(pairing_code_alphabet.find(c), std::string_view::npos);
  const std::string json = support::to_compact_json(status_to_json(lan));
  // Pins the member order as well: pairingCode is the last member of the status JSON, with null in
  // place of a code when there is none.
  EXPECT_TRUE(json.ends_with(",\"pairingCode\":\"" + *lan.pairing_code + "\"}")) << json;

  const auto local = start_host(*host.manager, false).value();
  EXPECT_FALSE(local.pairing_code);
  EXPECT_TRUE(support::to_compact_json(status_to_json(local)).ends_with(",\"pairingCode\":null}"));
  // The host has been started anew and may listen elsewhere, so the helpers need the port from the
  // new status.
  port = testing::port_of(local);
  set_up_host();
  // The profile is set up by now, so the refusal is about the code and not about activation: a
  // code handed out while sharing was on no longer works once sharing is off.
  EXPECT_EQ(json_of(pair("mac-W1", lan.pairing_code)), bad_code);

  const auto again = start_host(*host.manager, true).value();
  ASSERT_TRUE(again.pairing_code);
  // Turning sharing on again makes a new code instead of bringing the earlier one back.
  EXPECT_NE(*again.pairing_code, *lan.pairing_code);

  const auto stopped = stop_host(*host.manager).value();
  // A stopped host still reports each member, with null for what only a running host has.
  EXPECT_EQ(support::to_compact_json(status_to_json(stopped)),
            R"({"running":false,"lanAccess":false,"bindAddress":null,"localUrl":null,"lanUrl":null,"dataDirectory":null,"pairingCode":null})");
}

TEST_F(AccessHost, AccountUpdateFromTheHostChangesOnlyAddressAndLogo) {
  set_up_host();
  // Only the first two members may take effect. The other three are sent to show that an update
  // cannot rename the company, move the host role to another device id or clear the verifier.
  const auto answer = update_account(host_id, {{"companyAddress", "2 New Road"},
                                               {"companyLogoUrl", "https://cdn.example.com/new.png"},
                                               {"companyName", "Renamed"},
                                               {"deviceId", "mac-THIEF"},
                                               {"safetyPasswordVerifier", nullptr}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  Json expected = host_profile();
  expected["companyAddress"] = "2 New Road";
  expected["companyLogoUrl"] = "https://cdn.example.com/new.png";
  EXPECT_EQ(json_of(answer), (Json{{"registration", expected}}));
  EXPECT_EQ(stored_profile(), expected);
  EXPECT_EQ(validate_as(host_id).status, 200);
}

TEST_F(AccessHost, AccountUpdateReadsOnlyTheMembersItKnows) {
  set_up_host();
  struct Case {
    const char* label;
    Json body;
    const char* address;
    const char* logo;
  };
  // Held in a named string because the table keeps c_str() pointers into it; a temporary would be
  // gone before the cases run.
  const std::string original_logo = host_profile().at("companyLogoUrl");
  // Only the boolean true removes the logo; the text "true" is ignored, so the new address sent
  // with it is taken. Null and numbers leave the stored values alone, whereas an empty string is a
  // real value and clears the address.
  const Case cases[] = {
      {"remove wins over a new logo", {{"removeCompanyLogo", true}, {"companyLogoUrl", "https://x/new.png"}}, "1 Quay Street", ""},
      {"remove given as text", {{"removeCompanyLogo", "true"}, {"companyLogoUrl", "https://x/new.png"}}, "1 Quay Street", "https://x/new.png"},
      {"remove false", {{"removeCompanyLogo", false}}, "1 Quay Street", original_logo.c_str()},
      {"null address and logo", {{"companyAddress", nullptr}, {"companyLogoUrl", nullptr}}, "1 Quay Street", original_logo.c_str()},
      {"numbers", {{"companyAddress", 12}, {"companyLogoUrl", 12}}, "1 Quay Street", original_logo.c_str()},
      {"empty address", {{"companyAddress", ""}, {"companyLogoKey", "ignored.png"}}, "", original_logo.c_str()},
  };
  for (const auto& c : cases) {
    // Puts the original profile back before each case, so a logo or address changed by one case
    // cannot show up in the next.
    set_up_host();
    const auto answer = update_account(host_id, c.body);
    ASSERT_EQ(answer.status, 200) << c.label << ": " << answer.body;
    const Json profile = stored_profile();
    EXPECT_EQ(profile.at("companyAddress"), c.address) << c.label;
    EXPECT_EQ(profile.at("companyLogoUrl"), c.logo) << c.label;
    EXPECT_FALSE(profile.contains("companyLogoKey")) << c.label;
  }
}

TEST_F(AccessHost, AccountUpdateFromAWorkstationKeepsTheHostIdentityAndVerifier) {
  set_up_host();
  pair_workstation("mac-W1");
  pair_workstation("mac-W2");
  // Sent by a workstation, this one update must reach two places: the shared profile and the
  // caller's own row. The answer is the workstation's record, not the profile, and so has neither
  // the host's id nor the verifier.
  const auto answer = update_account("mac-W1", {{"companyAddress", "9 Mill Lane"}, {"removeCompanyLogo", true}});
  ASSERT_EQ(answer.status, 200) << answer.body;

  const Json registration = json_of(answer).at("registration");
  EXPECT_EQ(registration.at("deviceId"), "mac-W1");
  EXPECT_EQ(registration.at("status"), "active");
  EXPECT_EQ(registration.at("companyAddress"), "9 Mill Lane");
  EXPECT_EQ(registration.at("companyLogoUrl"), "");
  EXPECT_FALSE(registration.contains("safetyPasswordVerifier"));

  Json expected_profile = host_profile();
  expected_profile["companyAddress"] = "9 Mill Lane";
  expected_profile["companyLogoUrl"] = "";
  EXPECT_EQ(stored_profile(), expected_profile);
  EXPECT_EQ(validate_as(host_id).status, 200);
  EXPECT_EQ(json_of(validate_as("mac-W1")).at("registration").at("companyAddress"), "9 Mill Lane");
  // The row of a workstation that did not send the update keeps the address it copied at pairing.
  EXPECT_EQ(stored_workstation("mac-W2")->at("companyAddress"), "1 Quay Street");
}

TEST_F(AccessHost, AccountUpdatesNeverUndoASetUpRunningAtTheSameTime) {
  set_up_host();
  pair_workstation("mac-W1");
  for (int round = 0; round < 40; ++round) {
    // Each set-up hands the host role to a new device id; an update that read the profile
    // before it and saved after it would hand the role back to the old one.
    Json next = host_profile();
    next["deviceId"] = "mac-HOST-" + std::to_string(round);
    // Sent as mac-W1 because the host's id changes in each round, while a paired workstation stays
    // admitted across set-ups. The update therefore answers 200 whichever of the two requests the
    // host handles first.
    auto update = std::async(std::launch::async, [&] {
      return update_account("mac-W1", {{"companyAddress", "Round " + std::to_string(round)}}).status;
    });
    const auto set_up = activate(Json{{"registration", next}});
    // Waits for the update before looking at the profile, so the checks below see the result of
    // both requests. The lambda uses locals by reference, and the future from std::async waits in
    // its destructor, so they outlive it even when an ASSERT returns early.
    ASSERT_EQ(update.get(), 200);
    ASSERT_EQ(set_up.status, 200);
    ASSERT_EQ(validate_as(next.at("deviceId").get<std::string>()).status, 200) << "round " << round;
    ASSERT_EQ(stored_profile().at("deviceId"), next.at("deviceId")) << "round " << round;
  }
}

TEST_F(AccessHost, AccountUpdateRefusals) {
  const auto before = update_account(host_id, {{"companyAddress", "x"}});
  EXPECT_EQ(before.status, 401);
  EXPECT_EQ(json_of(before), not_activated);

  set_up_host();
  // The body is an array, which would earn a 400 from an admitted caller. The 403 shows that the
  // gate is asked before the body is judged.
  const auto stranger = update_account("mac-NOBODY", Json::array());
  EXPECT_EQ(stranger.status, 403);
  EXPECT_EQ(json_of(stranger), not_paired);

  const auto array = update_account(host_id, Json::array({"2 New Road"}));
  EXPECT_EQ(array.status, 400);
  EXPECT_EQ(json_of(array), (Json{{"error", "A JSON object is required."}}));
  EXPECT_EQ(stored_profile(), host_profile());
}

Json bank(std::string id) { return Json{{"id", std::move(id)}, {"name", "Bank"}, {"source", "catalog"}}; }

TEST_F(AccessHost, SetUpReplacesTheProfileAndImportsTheCatalog) {
  set_up_host();
  ASSERT_TRUE(storage().upsert_resource("bank", "user-bank", std::nullopt, bank("user-bank")));

  Json next = host_profile();
  next.erase("companyName");
  // Mixes usable and unusable records. The bank without an id, the one with a numeric id and the
  // bare text "b-2" are passed over without failing the request, leaving b-1 and b-3. Templates
  // need only a text id: one without a bankId is stored, and so is one whose id is empty.
  const Json body = {
      {"registration", next},
      {"banks", Json::array({bank("b-1"), Json{{"name", "no id"}}, Json{{"id", 5}}, "b-2", bank("b-3")})},
      {"templates", Json::array({Json{{"id", "t-1"}, {"bankId", "b-1"}},
                                 Json{{"id", "t-loose"}},
                                 Json{{"id", ""}, {"bankId", 9}}})},
  };
  const auto answer = activate(body);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(json_of(answer), (Json{{"registration", next}}));
  // Equality here means that the profile is replaced and not merged: companyName was in the first
  // set-up and must be gone.
  EXPECT_EQ(stored_profile(), next);

  auto direct = storage();
  EXPECT_EQ(direct.get_resource("bank", "b-1").value(), bank("b-1"));
  const auto banks = listed_values(direct.list_resources("bank").value());
  std::set<std::string> bank_ids;
  for (const auto& stored : banks) bank_ids.insert(stored.value("id", "?"));
  // The bank stored before this set-up survives, so the import adds to the table and does not
  // clear it first.
  EXPECT_EQ(bank_ids, (std::set<std::string>{"b-1", "b-3", "user-bank"}));
  EXPECT_EQ(direct.get_resource("template", "t-loose").value(), (Json{{"id", "t-loose"}}));
  EXPECT_TRUE(direct.get_resource("template", "").value());
  const auto of_bank = listed_values(direct.list_resources("template", "b-1").value());
  ASSERT_EQ(of_bank.size(), 1u);
  EXPECT_EQ(of_bank[0].at("id"), "t-1");
}

TEST_F(AccessHost, SetUpWithoutARegistrationMemberStoresTheWholeBody) {
  Json body = host_profile();
  body["banks"] = Json::array({bank("b-1")});
  const auto answer = activate(body);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Without a registration member the banks list is part of the profile, so it is stored there as
  // well as imported as records.
  EXPECT_EQ(stored_profile(), body);
  EXPECT_EQ(storage().get_resource("bank", "b-1").value(), bank("b-1"));
  EXPECT_EQ(validate_as(host_id).status, 200);
}

TEST_F(AccessHost, SetUpRefusesAProfileItCannotUse) {
  const Json not_private = {{"error", "Private activation requires a Private registration."}};
  const Json no_device = {{"error", "deviceId is required."}};
  // The host profile with one member replaced, or removed when no value is given.
  const auto profile_with = [](const char* key, std::optional<Json> value) {
    Json profile = host_profile();
    if (value) profile[key] = std::move(*value);
    else profile.erase(key);
    // Each body carries a good bank too, so the empty bank list checked at the end shows that a
    // refused set-up imports nothing.
    return Json{{"registration", profile}, {"banks", Json::array({bank("b-1")})}};
  };
  struct Case {
    const char* label;
    Json body;
    Json error;
  };
  // The mode is compared exactly, so "Private" is refused. A registration member that is present
  // but null is used as it stands: the valid mode and id beside it do not count, and there is no
  // falling back to the whole body.
  const Case cases[] = {
      {"capital P", profile_with("deploymentMode", "Private"), not_private},
      {"cloud", profile_with("deploymentMode", "cloud"), not_private},
      {"no mode", profile_with("deploymentMode", std::nullopt), not_private},
      {"registration null", {{"registration", nullptr}, {"deploymentMode", "private"}, {"deviceId", host_id}}, not_private},
      {"array body", Json::array({host_profile()}), not_private},
      {"no device id", profile_with("deviceId", std::nullopt), no_device},
      {"blank device id", profile_with("deviceId", "  "), no_device},
      {"numeric device id", profile_with("deviceId", 1), no_device},
  };
  for (const auto& c : cases) {
    const auto answer = activate(c.body);
    EXPECT_EQ(answer.status, 400) << c.label;
    EXPECT_EQ(json_of(answer), c.error) << c.label;
  }
  // No set-up has succeeded in this test, so there must be no profile at all, not merely an
  // unchanged one.
  EXPECT_FALSE(storage().load_workspace_profile().value());
  EXPECT_TRUE(storage().list_resources("bank").value().empty());
}

TEST_F(AccessHost, SetUpThatFailsOnARecordLeavesNothingWritten) {
  set_up_host();
  testing::RawDatabase raw(data_dir() / database_file_name);
  // Makes the database itself refuse the record with id 'bad', an error that checks on the request
  // cannot foresee. The trigger's message is expected back as the error text of the 500.
  raw.exec(
      "CREATE TRIGGER refuse_bad_record BEFORE INSERT ON private_resources WHEN NEW.id = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'record refused'); END");

  // The failing template comes with a changed profile and two good banks. If they were not written
  // as one unit, the new company name or the banks would show up in the checks below.
  Json next = host_profile();
  next["companyName"] = "Should not land";
  const auto answer = activate(Json{{"registration", next},
                                    {"banks", Json::array({bank("b-1"), bank("b-2")})},
                                    {"templates", Json::array({Json{{"id", "bad"}, {"bankId", "b-1"}}})}});
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(json_of(answer), (Json{{"error", "record refused"}}));
  EXPECT_EQ(stored_profile(), host_profile());
  EXPECT_TRUE(storage().list_resources("bank").value().empty());
  EXPECT_TRUE(storage().list_resources("template").value().empty());
}

// The rest of the network cannot be reached from a test, so the handler is given the peer.
TEST(SetUpHostHandler, AdmitsOnlyThisMachineAddressedByALoopbackName) {
  testing::TempDir temp;
  const ApiState state{Database::initialize(temp.path).value(), temp.path / "assets", std::chrono::steady_clock::now()};
  const Handler handler = set_up_host_handler();
  // Both conditions must hold: the peer is this machine and the Host header names a loopback
  // address. The name may be in capitals and the port may be absent, but a missing Host is
  // refused, and so is a longer name that only begins with "localhost". A LAN peer written as an
  // IPv4-mapped IPv6 address is refused like its plain form.
  const struct {
    const char* peer;
    std::optional<std::string> host;
    bool admitted;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:3584", true},
      {"127.0.0.1", "LOCALHOST:3584", true},
      {"::1", "[::1]:3584", true},
      {"127.0.0.1", "localhost", true},
      {"127.0.0.1", "rebind.example:3584", false},  // a page that made its own name point here
      {"127.0.0.1", "localhost.rebind.example:3584", false},
      {"127.0.0.1", "127.0.0.1:3584@x", false},
      {"127.0.0.1", "192.168.1.20:3584", false},
      {"127.0.0.1", std::nullopt, false},
      {"192.168.1.20", "127.0.0.1:3584", false},
      {"10.0.0.7", "localhost:3584", false},
      {"fe80::1", "[::1]:3584", false},
      {"::ffff:192.168.1.20", "127.0.0.1:3584", false},
  };
  for (const auto& c : cases) {
    // Apart from the state, the peer and the Host header added below, the inputs stay empty:
    // admission is decided without a body.
    RequestInputs in{state, PeerAddress{c.peer, 50000, is_local_machine_peer(c.peer)}, {}, {}, {}, std::string(), {}};
    if (c.host) in.headers.fields.emplace_back("Host", *c.host);
    // admit returns the refusal to send, so an empty result means the caller is let in.
    const auto refusal = handler.admit(in);
    EXPECT_EQ(!refusal, c.admitted) << c.peer << " " << c.host.value_or("(none)");
    if (refusal) {
      EXPECT_EQ(refusal->status, 403);
      EXPECT_EQ(refusal->body, R"({"error":"The Private host can only be activated from the machine it runs on."})");
    }
  }
}

TEST_F(AccessHost, RefusedCallersAreAnsweredBeforeTheirBodyIsRead) {
  set_up_host();
  const std::string form = "multipart/form-data; boundary=x";
  const struct {
    const char* method;
    const char* path;
    std::string content_type;
  } routes[] = {
      {"POST", "/api/app/uploads/image", form},
      {"POST", "/api/app/banks", "application/json"},
      {"PUT", "/api/app/account", "application/json"},
      {"POST", "/api/app/uploads/delete", "application/json"},
      {"DELETE", "/api/app/cheque-templates", "application/json"},
  };
  for (const auto& route : routes) {
    // With Expect the refusal must come in place of "100 Continue"; without it the host must
    // answer although the promised body is still outstanding.
    for (const bool expects_continue : {true, false}) {
      SCOPED_TRACE(std::string(route.method) + " " + route.path + (expects_continue ? " with Expect" : ""));
      // The header promises a large body that never comes: only an answer without reading it ends this.
      testing::RawClient client(port, std::chrono::seconds(5));
      client.send(std::string(route.method) + " " + route.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                  route.content_type + "\r\nContent-Length: 10000000\r\n" + device_header("mac-STRANGER") +
                  (expects_continue ? "Expect: 100-continue\r\n" : "") + "\r\n");
      // Collects the head one byte at a time up to its blank line. A closed connection or a failed
      // read ends the loop too, and the checks then run on what has arrived, with that text in the
      // failure message.
      std::string head;
      char byte;
      while (head.find("\r\n\r\n") == std::string::npos && ::recv(client.fd, &byte, 1, 0) == 1) head += byte;
      EXPECT_TRUE(head.starts_with("HTTP/1.1 403")) << head;
      // The promised body was never read, so the connection cannot carry another request: the next
      // bytes on it would be ambiguous.
      EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    }
  }
  // An admitted caller is asked for its body as before.
  testing::RawClient host_client(port, std::chrono::seconds(5));
  host_client.send("POST /api/app/banks HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: 2\r\nExpect: 100-continue\r\n" + device_header(host_id) + "\r\n");
  // Stops at the first blank line, which ends the interim answer. The two promised body bytes are
  // never sent, since only the go-ahead is checked here.
  std::string interim;
  char byte;
  while (interim.find("\r\n\r\n") == std::string::npos && ::recv(host_client.fd, &byte, 1, 0) == 1) interim += byte;
  EXPECT_TRUE(interim.starts_with("HTTP/1.1 100 Continue")) << interim;
}

TEST_F(AccessHost, AWorkstationRemovedWhileItsBodyArrivesIsRefusedAndChangesNothing) {
  set_up_host();
  // Gives the DELETE below a real template to remove, so its survival at the end means something.
  ASSERT_TRUE(storage().upsert_resource("template", "t1", "b1", Json{{"id", "t1"}, {"bankId", "b1"}}));
  // The length 16 is passed because the image bytes contain zeros: 8 signature bytes, 4 length
  // bytes and the 4 letters IHDR. Without it the string would end at the first zero, after 8
  // bytes.
  const std::string form = "--x7Q\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p.png\"\r\n"
                           "Content-Type: image/png\r\n\r\n" +
                           std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(32, 'a') + "\r\n--x7Q--\r\n";
  // One route of each write shape: JSON, JSON with the safety password, the account
  // update under the profile lock, and the raw upload form.
  const struct {
    const char* method;
    const char* path;
    std::string content_type;
    std::string body;
  } writes[] = {
      {"POST", "/api/app/banks", "application/json", R"({"name":"Late bank"})"},
      {"DELETE", "/api/app/cheque-templates", "application/json", R"({"templateId":"t1"})"},
      {"PUT", "/api/app/account", "application/json", R"({"companyAddress":"Late Road"})"},
      {"POST", "/api/app/uploads/image", "multipart/form-data; boundary=x7Q", form},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(std::string(write.method) + " " + write.path);
    // Each route gets its own workstation, for example "mac-LATE-POST/api/app/banks", because each
    // one is revoked part-way through its request.
    const std::string device = std::string("mac-LATE-") + write.method + write.path;
    pair_workstation(device);
    testing::RawClient client(port);
    client.send(std::string(write.method) + " " + write.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                write.content_type + "\r\nContent-Length: " + std::to_string(write.body.size()) +
                "\r\nExpect: 100-continue\r\n" + device_header(device) + "\r\n");
    // "100 Continue" means the gate let the header in; the workstation is removed before the body comes.
    std::string interim;
    char byte;
    while (interim.find("\r\n\r\n") == std::string::npos && ::recv(client.fd, &byte, 1, 0) == 1) interim += byte;
    ASSERT_TRUE(interim.starts_with("HTTP/1.1 100 Continue")) << interim;
    // Overwrites the paired row through another connection while the request is open. The host can
    // notice only by looking the workstation up again after the body has arrived, before it
    // writes.
    ASSERT_TRUE(storage().upsert_resource("workstation", device, std::nullopt,
                                          Json{{"deviceId", device}, {"status", "revoked"}}));
    client.send(write.body);
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    EXPECT_EQ(answer->header("Content-Type"), "application/json");
    EXPECT_EQ(json_of(*answer), removed);
  }
  // These checks run after all four requests, one for what each would have left behind: a bank, a
  // deleted template, a new address, and metadata of an uploaded image.
  EXPECT_TRUE(storage().list_resources("bank").value().empty());
  EXPECT_TRUE(storage().get_resource("template", "t1").value());
  EXPECT_EQ(stored_profile(), host_profile());
  EXPECT_TRUE(storage().list_resources("asset-metadata").value().empty());
}

TEST_F(AccessHost, PagesOfOtherSitesAreRefusedBeforeAnyWork) {
  set_up_host();
  // A profile that set-up accepts, as the 200 near the end shows, so the refusals before it are
  // due to the headers alone.
  const Json other_office = {{"deploymentMode", "private"}, {"deviceId", "page-chosen-id"}};
  const std::string body = support::to_compact_json(Json{{"registration", other_office}});
  // The header text must end each line with its own line break, because Content-Type follows it
  // directly.
  const auto activate_with = [&](std::string_view headers) {
    std::string request = "POST /api/private/activate HTTP/1.1\r\n" + std::string(headers) +
                          "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body;
    return send(request);
  };
  // In the first case Host and Origin agree, so a match between them is not enough: the name
  // itself must be loopback. In the last, both are loopback but the ports differ, and that is
  // refused as well.
  const struct {
    const char* name;
    std::string headers;
  } refused[] = {
      {"rebound name with its own origin", "Host: rebind.example:3584\r\nOrigin: http://rebind.example:3584\r\n"},
      {"rebound name without an origin", "Host: rebind.example:3584\r\n"},
      {"loopback name, foreign origin", "Host: 127.0.0.1:3584\r\nOrigin: http://rebind.example:3584\r\n"},
      {"the loopback origin of another port", "Host: 127.0.0.1\r\nOrigin: http://127.0.0.1:1\r\n"},
  };
  for (const auto& c : refused) {
    const auto answer = activate_with(c.headers);
    EXPECT_EQ(answer.status, 403) << c.name;
    EXPECT_EQ(answer.header("Connection"), "close") << c.name;
  }
  EXPECT_EQ(stored_profile(), host_profile()) << "the verifier and the host's own device id stay";

  // Records are refused to a foreign page too, even with the host's own device id.
  const auto listed = get("/api/app/validate", device_header(host_id) + "Origin: http://rebind.example:3584\r\n");
  EXPECT_EQ(listed.status, 403);
  // Without this header a browser does not let the foreign page read the answer, not even the
  // refusal.
  EXPECT_FALSE(listed.header("Access-Control-Allow-Origin").has_value());

  // The app's own pages and callers that send no Origin go on as before.
  EXPECT_EQ(activate_with("Host: localhost:3584\r\nOrigin: tolvane://localhost\r\n").status, 200);
  // The accepted set-up replaced the profile, so the host role now belongs to page-chosen-id, and
  // the remaining requests have to use that id.
  EXPECT_EQ(validate_as("page-chosen-id").status, 200);
  EXPECT_EQ(get("/api/app/validate", device_header("page-chosen-id") + "Origin: http://tolvane.localhost\r\n").status,
            200);
}

// HTTP parsers drop white space around header values, so these reach the gate directly.
TEST(WorkstationGate, ComparesTheDeviceIdByteForByteUntrimmed) {
  testing::TempDir temp;
  const ApiState state{Database::initialize(temp.path).value(), temp.path / "assets", std::chrono::steady_clock::now()};
  ASSERT_TRUE(state.database.save_workspace_profile(host_profile()));
  // The stored key starts with a space, so the checks below can tell an exact comparison from one
  // that trims either side.
  ASSERT_TRUE(state.database.upsert_resource("workstation", " mac-W1", std::nullopt, Json{{"status", "active"}}));
  const auto status_for = [&](std::string value) {
    // The header name is written in odd case to show that the name is matched without regard to
    // case, unlike the id it carries.
    const Headers headers{{{"x-DEVICE-id", std::move(value)}}};
    const auto admitted = authorized_registration(state, headers);
    return admitted ? 200 : admitted.error().status;
  };
  EXPECT_EQ(status_for(host_id), 200);
  EXPECT_EQ(status_for(std::string(" ") + host_id), 403);
  EXPECT_EQ(status_for(std::string(host_id) + " "), 403);
  EXPECT_EQ(status_for(" mac-W1"), 200);
  EXPECT_EQ(status_for("mac-W1"), 403);
  EXPECT_EQ(status_for(std::string(host_id) + "\x7f"), 403);
  // A tab inside the value is kept. A single control byte such as 0x1f, or the byte 0xff, makes
  // the whole id empty rather than being cut out, so "a\x1f" can never be taken for the device
  // "a".
  EXPECT_EQ(request_device_id(Headers{{{"X-Device-Id", "a\tb"}}}), "a\tb");
  EXPECT_EQ(request_device_id(Headers{{{"X-Device-Id", "a\x1f"}}}), "");
  EXPECT_EQ(request_device_id(Headers{{{"X-Device-Id", "\xff"}}}), "");
}

}  // namespace
}  // namespace tolvane::private_server
