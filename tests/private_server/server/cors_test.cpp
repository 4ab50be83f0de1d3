/*
 * Checks which origins the host admits and which CORS headers its answers carry, first by calling
 * is_allowed_origin directly and then over real connections to a running host. The fixture starts
 * one host for the suite, and its tests share it; this works because the two handlers keep no
 * state. The host's port is known only once it runs, so the loopback origins are built from it
 * inside the tests. Requests are mostly raw HTTP text, which lets a test control the exact Origin
 * bytes.
 */
#include <gtest/gtest.h>

#include "private_server/server/cors.hpp"
#include "private_server/server/test_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using testing::body_request;
using testing::send_once;
using testing::get_request;
using testing::TestHost;

// create_bank returns its body unchanged, so the answer's body alone tells whether a POST reached
// the handler or was refused on the way.
HandlerTable bank_handlers() {
  HandlerTable handlers;
  handlers["list_banks"] = headers_handler([](ApiState, Headers) -> HandlerResult { return Json::array(); });
  handlers["create_bank"] = json_handler([](ApiState, Headers, Json body) -> HandlerResult { return body; });
  return handlers;
}

struct Cors : ::testing::Test {
  static inline std::unique_ptr<TestHost> host;
  // The pointer is static, so without the reset in TearDownTestSuite the host would live on until
  // static destruction at exit.
  static void SetUpTestSuite() { host = std::make_unique<TestHost>(bank_handlers()); }
  static void TearDownTestSuite() { host.reset(); }
  uint16_t port() const { return host->port; }
  std::string loopback_origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
};

TEST(OriginCheck, AdmitsOnlyTheShellOriginsAndTheLoopbackPort) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  // The match is exact: with the port 3584, a change to 3585, an upper-case scheme, a trailing
  // slash or an explicit :80 turns an admitted origin into a refused one. The literal with \xB6 is
  // split in two because a hex escape takes in every hex digit after it, and the "ca" of "calhost"
  // would be read as part of the number.
  const std::vector<Case> cases{
      {"tolvane://localhost", true},
      {"http://tolvane.localhost", true},
      {"https://tolvane.localhost", true},
      {"http://127.0.0.1:3584", true},
      {"http://127.0.0.1:3585", false},
      {"http://localhost:3584", false},
      {"HTTP://127.0.0.1:3584", false},
      {"https://127.0.0.1:3584", false},
      {"http://192.168.1.20:3584", false},
      {"TOLVANE://localhost", false},
      {"tolvane://localhost/", false},
      {"http://tolvane.localhost:80", false},
      {"http://evil.tolvane.localhost", false},
      {"null", false},
      {"", false},
      {"tolvane://localhost\x7f", false},
      {"tolvane://l\xC3\xB6" "calhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_origin(c.origin, 3584), c.allowed) << c.origin;
}

TEST_F(Cors, PreflightOnAnyPathIsAnsweredByTheLayer) {
  // /nowhere and /api/app/payees have no handler in this table, yet they expect 200 as well: a
  // preflight is answered without looking for a route.
  for (const std::string path : {"/api/app/banks", "/nowhere", "/health", "/api/app/payees"}) {
    const auto answer = send_once(port(), "OPTIONS " + path +
                                             " HTTP/1.1\r\nHost: x\r\nOrigin: tolvane://localhost\r\n"
                                             "Access-Control-Request-Method: POST\r\n"
                                             "Access-Control-Request-Headers: content-type,x-device-id\r\n\r\n");
    ASSERT_TRUE(answer.has_value()) << path;
    EXPECT_EQ(answer->status, 200) << path;
    EXPECT_EQ(answer->body, "") << path;
    EXPECT_EQ(answer->header("Access-Control-Allow-Origin"), "tolvane://localhost") << path;
    EXPECT_EQ(answer->header("Access-Control-Allow-Methods"), "GET,POST,PUT,DELETE,OPTIONS") << path;
    EXPECT_EQ(answer->header("Access-Control-Allow-Headers"), "content-type,x-device-id") << path;
    // A missing Vary header becomes an empty string here, so it fails the search instead of being
    // dereferenced.
    EXPECT_TRUE(answer->header("Vary").value_or("").find("origin") != std::string::npos) << path;
    EXPECT_FALSE(answer->header("Access-Control-Allow-Credentials").has_value()) << path;
    EXPECT_EQ(answer->header("Access-Control-Max-Age"), "600") << path;
  }
}

TEST_F(Cors, AForeignOriginIsRefusedBeforeAnyWork) {
  const std::vector<std::pair<std::string, bool>> origins{
      {loopback_origin(), true},
      {"tolvane://localhost", true},
      {"http://localhost:" + std::to_string(port()), false},
      {"http://127.0.0.1:" + std::to_string(port() + 1), false},
      {"HTTP://127.0.0.1:" + std::to_string(port()), false},
      {"http://rebind.example:" + std::to_string(port()), false},
      {"null", false},
  };
  for (const auto& [origin, allowed] : origins) {
    const auto preflight = send_once(port(), "OPTIONS /api/app/banks HTTP/1.1\r\nHost: x\r\nOrigin: " + origin + "\r\n\r\n");
    EXPECT_EQ(preflight->status, allowed ? 200 : 403) << origin;
    EXPECT_EQ(preflight->header("Access-Control-Allow-Origin").has_value(), allowed) << origin;
    // Without the header the fallback equals the expected value and the check passes; it bites
    // only when a header is present and names another origin.
    EXPECT_EQ(preflight->header("Access-Control-Allow-Origin").value_or(origin), origin);

    // The POST goes through a RawClient, which keeps the connection open after the answer, so that
    // the test can see whether the host closes it on a refused origin.
    testing::RawClient client(port());
    client.send(body_request("POST", "/api/app/banks", "application/json", R"({"id":"b1"})", "Origin: " + origin + "\r\n"));
    const auto created = client.read_answer();
    ASSERT_TRUE(created.has_value()) << origin;
    EXPECT_EQ(created->status, allowed ? 200 : 403) << origin;
    EXPECT_EQ(created->body, allowed ? R"({"id":"b1"})" : R"({"error":"The Private host does not take requests from this origin."})")
        << origin;
    EXPECT_EQ(created->header("Access-Control-Allow-Origin").has_value(), allowed) << origin;
    if (!allowed) {
      EXPECT_TRUE(client.closed_by_server()) << origin;
    }
  }
  // A request without an Origin header is served as usual and gets no CORS header.
  const auto without_origin = send_once(port(), get_request("/api/app/banks"));
  EXPECT_EQ(without_origin->status, 200);
  EXPECT_FALSE(without_origin->header("Access-Control-Allow-Origin").has_value());
}

TEST_F(Cors, OrdinaryAndFrameworkAnswersCarryTheCorsHeaders) {
  const std::string origin = "Origin: http://tolvane.localhost\r\n";
  // The 413 request announces 10,485,761 bytes, one over the limit, and sends none of them: the
  // header alone is enough for the refusal.
  const std::vector<std::pair<std::string, int>> requests{
      {get_request("/api/app/banks", origin), 200},
      {get_request("/nowhere", origin), 404},
      {body_request("PATCH", "/api/app/banks", "application/json", "{}", origin), 405},
      {body_request("POST", "/api/app/banks", "text/plain", "{}", origin), 415},
      {body_request("POST", "/api/app/banks", "application/json", "{", origin), 400},
      {"POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 10485761\r\n" +
           origin + "\r\n",
       413},
  };
  for (const auto& [request, status] : requests) {
    const auto answer = send_once(port(), request);
    ASSERT_TRUE(answer.has_value()) << status;
    EXPECT_EQ(answer->status, status);
    EXPECT_EQ(answer->header("Access-Control-Allow-Origin"), "http://tolvane.localhost") << status;
    // The answer depends on the request's origin, so Vary has to be there even on errors, or a
    // cache could hand one origin's answer to another.
    EXPECT_TRUE(answer->header("Vary").has_value()) << status;
    // Only a preflight's answer may be kept.
    EXPECT_FALSE(answer->header("Access-Control-Max-Age").has_value()) << status;
  }
}

}  // namespace
}  // namespace tolvane::private_server
