/*
 * Checks the health probe on its two paths, both when it succeeds and when its database query
 * fails. Each test starts a host of its own, because one measures the time since the start and the
 * other damages the database. The body is compared as exact text, so the order of its keys counts,
 * with only the changing uptime masked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>


#include "private_server/server/test_host.hpp"

namespace tolvane::private_server {
namespace {

using testing::send_once;
using testing::get_request;
using testing::TestHost;

// The body with its uptime digits replaced by N.
std::string without_uptime(std::string body) {
  const std::string key = "\"uptimeSeconds\":";
  const size_t start = body.find(key);
  // Without the key, as in a plain-text failure, the body stays as it is and the caller's
  // comparison shows it in full.
  if (start == std::string::npos) return body;
  const size_t digits = start + key.size();
  // For "uptimeSeconds":12} the end is the brace, so only 12 is replaced.
  const size_t end = body.find_first_not_of("0123456789", digits);
  return body.replace(digits, end - digits, "N");
}

TEST(Health, BothPathsAnswerTheProbeInDeclaredOrder) {
  TestHost host;
  const auto health = send_once(host.port, get_request("/health"));
  const auto private_health = send_once(host.port, get_request("/api/private/health"));
  ASSERT_TRUE(health && private_health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->header("Content-Type"), "application/json");
  EXPECT_EQ(without_uptime(health->body),
            R"({"status":"ok","service":"tolvane-private-host","deploymentMode":"private","schemaVersion":3,)"
            R"("uptimeSeconds":N})");
  EXPECT_EQ(without_uptime(private_health->body), without_uptime(health->body));
  // Right after the start the uptime is still in its first second or so.
  const auto uptime = support::Json::parse(health->body).at("uptimeSeconds").get<uint64_t>();
  EXPECT_LE(uptime, 1u);
}

TEST(Health, AFailingProbeAnswers200WithPlainText) {
  TestHost host;
  // Break the schema behind the host's back, through a second connection.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((host.app_data.path / "private" / "tolvane-private.sqlite3").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE schema_migrations", nullptr, nullptr, nullptr), SQLITE_OK);
  // The second connection is closed before the request, so the probe meets the missing table and
  // not a lock.
  sqlite3_close(raw);

  const auto answer = send_once(host.port, get_request("/health"));
  ASSERT_TRUE(answer.has_value());
  // The status stays 200 on a failed probe, so a client has to look at the content type or the
  // body to notice it.
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_NE(answer->body.find("no such table: schema_migrations"), std::string::npos) << answer->body;
  EXPECT_EQ(answer->body.find("\"status\":\"ok\""), std::string::npos);
}

}  // namespace
}  // namespace tolvane::private_server
