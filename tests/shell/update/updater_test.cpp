/*
 * Exercises the updater end to end against loopback servers: version ordering, the check for a
 * release, the signed download and install, and the restart into a program. A fixture sets up a
 * temporary folder, a TLS server, a fresh signing key and an updater state that points at them.
 * The usual path is to publish a release, run the check to get a handle, then install by that
 * handle and look at the program file, the events and the pending table. Failure cases change one
 * thing on that path and expect the old program to be intact.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <sstream>

#include "common/temp_dir.hpp"
#include "shell/process_control.hpp"
#include "shell/update/test_https_server.hpp"
#include "shell/update/test_minisign.hpp"
#include "shell/update/updater.hpp"
#include "support/semantic_version.hpp"

using namespace tolvane;
using namespace tolvane::shell::update;
namespace tt = tolvane::testing;
using tt::TestAnswer;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

const tt::TestCertificates& certificates() {
  // Made on first use and shared by every fixture in the process, which saves generating keys for
  // each case.
  static const auto made = tt::make_test_certificates();
  return made;
}

// What the fixture's endpoint template becomes once "linux" and "x86_64" are filled in. The server
// looks targets up with their query string, so the two must agree exactly.
constexpr const char* endpoint_path = "/api/updates/latest?platform=linux-x86_64";

// A plain-http server on a loopback port that counts every connection made to it and
// answers each request "204 No Content".
struct PlainHttpListener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  uint16_t port = 0;
  std::atomic<int> connections{0};
  std::mutex mutex;
  std::string request;  // the first request's text
  std::atomic<bool> done{false};
  std::thread serving;

  PlainHttpListener() {
    sockaddr_in address{};
    // The port stays zero from the initialiser, so the kernel chooses one and getsockname reads it
    // back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("the plain-http listener could not listen");
    }
    port = ntohs(address.sin_port);
    // Started last, when the socket is listening and the port is known.
    serving = std::thread([this] { serve(); });
  }
  ~PlainHttpListener() {
    // The serving thread notices this within about one 50 ms poll. The descriptor is closed only
    // after the join, so the thread never polls a closed or reused one.
    done = true;
    serving.join();
    ::close(fd);
  }

  void serve() {
    while (!done) {
      pollfd waiting{fd, POLLIN, 0};
      // The short timeout is what lets the loop look at the done flag again when nobody connects.
      if (::poll(&waiting, 1, 50) != 1) continue;
      const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Counted before anything is read, so a client that connects and sends nothing is still
      // seen.
      ++connections;
      std::string text;
      char chunk[1024];
      pollfd reading{client, POLLIN, 0};
      // Reads until the blank line that ends the headers. A client that closes early or stays
      // silent for 5 seconds ends the loop with whatever text has arrived.
      while (text.find("\r\n\r\n") == std::string::npos && ::poll(&reading, 1, 5000) == 1) {
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        text.append(chunk, static_cast<size_t>(got));
      }
      {
        std::lock_guard lock(mutex);
        // Only the first non-empty request is kept, to be shown when a test fails.
        if (request.empty()) request = text;
      }
      const std::string answer = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port) + target; }
  int contacts() const { return connections; }
  std::string first_request() {
    std::lock_guard lock(mutex);
    return request;
  }
};

// An updater pointed at a loopback HTTPS server, installing into a temporary folder.
struct Fixture {
  // Must stay ahead of the installed path, which is built from it during member initialisation.
  tt::TempDir dir;
  tt::TestHttpsServer server{certificates()};
  tt::TestSigningKey key;
  UpdaterState state;
  std::filesystem::path installed = dir.path / "tolvane";

  Fixture() {
    write_file(dir.path / "authority.pem", certificates().ca_pem);
    // Tests compare the program with this exact text to prove that it was not touched.
    write_file(installed, "installed program, version 2.56.1");
    ::chmod(installed.c_str(), 0755);
    auto& config = state.config;
    // The braces are filled from config.names, which gives the target in endpoint_path.
    config.endpoints = {server.url("/api/updates/latest?platform={{target}}-{{arch}}")};
    config.names = {"linux", "x86_64", "2.56.1"};
    config.pubkey = key.public_key_setting();
    // Differs from the real key on purpose, since the updater refuses to work when the two are
    // equal.
    config.development_pubkey = "development key";
    // The server's certificate is issued by the test authority, so without this file the TLS
    // connection fails.
    config.fetch.ca_file = (dir.path / "authority.pem").string();
    config.installed_executable = installed;
  }

  // Publishes `version` with `payload` signed by `signature`.
  void publish(const std::string& version, const std::string& payload, const std::string& signature) {
    // The record below points at this target, and both the URL and the signature travel inside the
    // record. A test can therefore replace the download afterwards and leave the signature as it
    // was.
    server.answer("/download/tolvane", {200, payload});
    const support::Json record = {
        {"version", version},
        {"notes", "Faster printing."},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", server.url("/download/tolvane")}, {"signature", signature}}}}}};
    server.answer(endpoint_path, {200, record.dump(), "application/json"});
  }

  // Runs the check and returns the handle to install by, or 0 when there is no offer. It uses
  // EXPECT because the fatal ASSERT macros return without a value and so cannot be used here.
  uint32_t offered_handle() {
    auto offer = check_for_update(state);
    EXPECT_TRUE(offer.has_value()) << offer.error();
    // Two levels are tested: the outer one says whether the check worked, the inner one whether
    // there is an update.
    if (!offer || !*offer) return 0;
    return (**offer)["rid"].get<uint32_t>();
  }

  // Lists the updater's temporary files beside the installed program. An empty list means that an
  // install cleaned up after itself.
  std::vector<std::string> leftover_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().filename().string().starts_with(".tolvane-update-")) names.push_back(entry.path().string());
    return names;
  }
};

}  // namespace

TEST(SemanticVersion, OrdersReleasesAndPreReleases) {
  // Each entry ranks below the next. Numeric parts compare as numbers, so beta.2 comes before
  // beta.11 and 1.0.1 before 1.10.0, and a pre-release ranks below its release, so 1.0.0-rc.1
  // comes before 1.0.0.
  const std::vector<std::string> ascending = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                              "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                              "1.0.1",        "1.10.0",        "2.56.1",           "2.57.0-rc.1+build.7"};
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto lower = support::parse_semantic_version(ascending[i]);
    auto higher = support::parse_semantic_version(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_TRUE(support::compare_versions(*lower, *higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    // Compared the other way round too, so a comparison that always answers "less" cannot pass.
    EXPECT_TRUE(support::compare_versions(*higher, *lower) > 0);
  }
  // Build metadata after the plus sign has no part in the ordering.
  EXPECT_TRUE(support::compare_versions(*support::parse_semantic_version("2.56.1+a"),
                                        *support::parse_semantic_version("2.56.1")) == 0);
  // These have too few or too many parts, leading zeros ("02", "-01"), a non-numeric part, or an
  // empty pre-release identifier ("2.56.1-", "a..b").
  for (const char* bad : {"2.56", "2.56.1.0", "02.56.1", "2.56.1-", "2.56.1-01", "2.x.1", "", "2.56.1-a..b"})
    EXPECT_FALSE(support::parse_semantic_version(bad).has_value()) << bad;
}

TEST(UpdateCheck, AnswersAnOfferOnlyForAStrictlyNewerRelease) {
  struct Case {
    std::string name;
    TestAnswer answer;
    bool offer;
    std::string error;  // empty: the check succeeds
  };
  // Builds the flat form of a record, with url and signature at the top level instead of under
  // "platforms". Nothing is published at that url, yet the newer cases still expect an offer.
  const auto release = [](const std::string& version) {
    return support::Json{{"version", version},
                         {"url", "https://127.0.0.1:1/x"},
                         {"signature", "c2lnbmF0dXJl"}}
        .dump();
  };
  // The installed version is 2.56.1. "2.9.9" is older because 9 is less than 56, though a text
  // comparison would call it newer, and 2.56.1-rc.1 ranks below 2.56.1.
  const std::vector<Case> cases{
      {"no update", {204, ""}, false, ""},
      {"newer", {200, release("2.57.0"), "application/json"}, true, ""},
      {"newer with a v", {200, release("v2.56.2"), "application/json"}, true, ""},
      {"equal", {200, release("2.56.1"), "application/json"}, false, ""},
      {"older", {200, release("2.9.9"), "application/json"}, false, ""},
      {"pre-release of the current", {200, release("2.56.1-rc.1"), "application/json"}, false, ""},
      {"server error", {500, "boom", "text/plain"}, false, "status 500"},
      {"not JSON", {200, "{not json", "application/json"}, false, "unreadable release record"},
      {"no version", {200, R"({"url":"https://a/b","signature":"s"})", "application/json"}, false, "no version"},
      {"other platform only",
       {200, R"({"version":"3.0.0","platforms":{"darwin-x86_64":{"url":"https://a/b","signature":"s"}}})"},
       false,
       "no download for linux-x86_64"},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps the recorded target and the pending updates of one case out
    // of the next.
    Fixture fixture;
    fixture.server.answer(endpoint_path, c.answer);
    auto offer = check_for_update(fixture.state);
    // Shows that the request reached the server and that the placeholders were filled in, for
    // failing rows as well.
    EXPECT_EQ(fixture.server.last_target(), endpoint_path) << c.name;
    if (!c.error.empty()) {
      ASSERT_FALSE(offer.has_value()) << c.name;
      EXPECT_NE(offer.error().find(c.error), std::string::npos) << c.name << ": " << offer.error();
      continue;
    }
    ASSERT_TRUE(offer.has_value()) << c.name << ": " << offer.error();
    // Having no update is a success with an empty offer, so it is checked apart from errors.
    EXPECT_EQ(offer->has_value(), c.offer) << c.name;
  }
}

TEST(UpdateCheck, OfferCarriesTheReleaseAndAHandle) {
  Fixture fixture;
  fixture.publish("2.57.0", "new program", fixture.key.signature_setting("new program"));
  auto offer = check_for_update(fixture.state);
  ASSERT_TRUE(offer && *offer);
  const auto& json = **offer;
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Comparing vectors checks the order of the keys as well as their names, so a new or moved key
  // fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"rid", "currentVersion", "version", "date", "body", "rawJson"}));
  EXPECT_EQ(json["currentVersion"], "2.56.1");
  EXPECT_EQ(json["version"], "2.57.0");
  EXPECT_EQ(json["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(json["body"], "Faster printing.");
  EXPECT_EQ(json["rawJson"]["notes"], "Faster printing.");
  // The handle given to the page is the key of the stored update, which the install looks up
  // later.
  EXPECT_EQ(fixture.state.pending.count(json["rid"].get<uint32_t>()), 1u);
}

TEST(UpdateCheck, RefusesPlainHttpUnknownAuthoritiesAndTheDevelopmentKey) {
  {
    Fixture fixture;
    // The server would answer "no update", so the error below can only come from the connection
    // being refused.
    fixture.server.answer(endpoint_path, {204, ""});
    fixture.state.config.fetch.ca_file.clear();  // the test authority is not a system one
    auto offer = check_for_update(fixture.state);
    ASSERT_FALSE(offer.has_value());
    EXPECT_NE(offer.error().find("Unable to reach the update service"), std::string::npos) << offer.error();
  }
  {
    // A plain-http service that would answer "no update": the updater never reaches it.
    Fixture fixture;
    PlainHttpListener plain;
    fixture.state.config.endpoints = {plain.url(endpoint_path)};
    auto offer = check_for_update(fixture.state);
    ASSERT_FALSE(offer.has_value());
    // Counting connections shows that the address is turned down before any contact, not after a
    // bad reply.
    EXPECT_EQ(plain.contacts(), 0) << plain.first_request();
  }
  {
    Fixture fixture;
    fixture.server.answer(endpoint_path, {204, ""});
    // With both keys equal the check fails even though the server is reachable and trusted.
    fixture.state.config.pubkey = fixture.state.config.development_pubkey;
    auto offer = check_for_update(fixture.state);
    ASSERT_FALSE(offer.has_value());
    EXPECT_NE(offer.error().find("development update key"), std::string::npos);
    EXPECT_FALSE(download_and_install(fixture.state, 1, [](support::OrderedJson) {}).has_value());
  }
}

TEST(UpdateInstall, ReplacesTheProgramAfterTheSignatureVerifiesWithEventsInOrder) {
  // Both signature forms, over the digest and over the file itself, must be accepted.
  for (const bool prehashed : {true, false}) {
    Fixture fixture;
    // 204817 bytes, which is not a multiple of 1024, so the sum of the chunks must also count an
    // uneven tail.
    const std::string payload(200 * 1024 + 17, 'x');
    fixture.publish("2.57.0", payload, fixture.key.signature_setting(payload, prehashed));
    const uint32_t handle = fixture.offered_handle();
    std::vector<support::OrderedJson> events;
    auto installed = download_and_install(fixture.state, handle, [&](support::OrderedJson e) { events.push_back(e); });
    ASSERT_TRUE(installed.has_value()) << installed.error();

    EXPECT_EQ(read_file(fixture.installed), payload);
    struct stat info {};
    ASSERT_EQ(::stat(fixture.installed.c_str(), &info), 0);
    // The new file must be executable like the one it replaces, which the fixture set to 0755.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(fixture.leftover_files().empty());

    // At least one Started, one Progress and one Finished, so the front and back below are
    // different events.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["contentLength"], payload.size());
    EXPECT_EQ(events.back(), (support::OrderedJson{{"event", "Finished"}}));
    uint64_t chunks = 0;
    // Skips the first and last events, which were checked above.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      chunks += events[i]["data"]["chunkLength"].get<uint64_t>();
    }
    // The reported lengths must add up to the whole payload, with no byte missing or counted
    // twice.
    EXPECT_EQ(chunks, payload.size());
    // A successful install uses the handle up.
    EXPECT_EQ(fixture.state.pending.count(handle), 0u);
  }
}

TEST(UpdateInstall, AnyFailureLeavesTheInstalledProgramUntouched) {
  struct Case {
    std::string name;
    // Runs on a fresh fixture before the check, so it decides both what is offered and what is
    // downloaded.
    std::function<void(Fixture&)> arrange;
    std::string error;
  };
  const std::string payload(100 * 1024, 'n');
  const std::vector<Case> cases{
      {"signature of other bytes",
       [&](Fixture& f) { f.publish("2.57.0", payload, f.key.signature_setting(payload + "!")); },
       "does not match"},
      {"signed by another key with another key id",
       [&](Fixture& f) {
         // A new key has its own random id, so the mismatch shows in the id and the error names
         // another key.
         tt::TestSigningKey other;
         f.publish("2.57.0", payload, other.signature_setting(payload));
       },
       "another key"},
      {"another key under the same key id",
       [&](Fixture& f) {
         tt::TestSigningKey other;
         // With the ids equal, only verifying the signature itself can reveal the wrong key.
         other.key_id = f.key.key_id;
         f.publish("2.57.0", payload, other.signature_setting(payload));
       },
       "does not match"},
      {"altered trusted comment",
       [&](Fixture& f) {
         auto signature = f.key.signature_setting(payload);
         // Re-sign with one comment, then swap the comment line for another.
         auto text = std::string();
         // Decoded bytes are never more than the base64 text, so this buffer is large enough, and
         // it is cut to the real length afterwards.
         text.resize(signature.size());
         size_t length = 0;
         sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), signature.data(),
                           signature.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
         text.resize(length);
         const auto at = text.find("file:tolvane");
         // Both strings are 12 characters long, so only the comment text changes. The file
         // signature still matches and the one over the comment must fail.
         text.replace(at, 12, "file:evil!!!");
         f.publish("2.57.0", payload, tt::base64(text));
       },
       "comment has been altered"},
      {"truncated download",
       [&](Fixture& f) {
         f.publish("2.57.0", payload, f.key.signature_setting(payload));
         // Replaces the download that was just published: 102400 bytes are announced and 1000
         // arrive.
         f.server.answer("/download/tolvane", {200, payload, "application/octet-stream", 1000});
       },
       "download failed"},
      {"download answers 404",
       [&](Fixture& f) {
         f.publish("2.57.0", payload, f.key.signature_setting(payload));
         // The record is still good, so the check makes an offer and only the download fails.
         f.server.answer("/download/tolvane", {404, "gone", "text/plain"});
       },
       "status 404"},
      {"not a signature",
       [&](Fixture& f) { f.publish("2.57.0", payload, tt::base64("hello")); },
       "not a minisign signature"},
      {"download over the size limit",
       [&](Fixture& f) {
         f.publish("2.57.0", payload, f.key.signature_setting(payload));
         // The payload is 102400 bytes, well over this limit.
         f.state.config.max_download_bytes = 4096;
       },
       "larger than allowed"},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    c.arrange(fixture);
    // The check must succeed in every case, since each of these failures belongs to the install.
    const uint32_t handle = fixture.offered_handle();
    auto installed = download_and_install(fixture.state, handle, [](support::OrderedJson) {});
    ASSERT_FALSE(installed.has_value()) << c.name;
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << c.name << ": " << installed.error();
    EXPECT_EQ(read_file(fixture.installed), "installed program, version 2.56.1") << c.name;
    // Whatever was downloaded before the failure must be gone as well.
    EXPECT_TRUE(fixture.leftover_files().empty()) << c.name;
    EXPECT_EQ(fixture.state.pending.count(handle), 1u) << c.name << ": a failed install can be tried again";
  }
}

TEST(UpdateInstall, AnUnknownHandleIsRefused) {
  Fixture fixture;
  // No check has run on this fixture, so there is nothing pending under any handle.
  auto installed = download_and_install(fixture.state, 42, [](support::OrderedJson) {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("no pending update"), std::string::npos);
}

TEST(ProcessRestart, StartsTheRecordedProgramWithoutInheritingDescriptors) {
  tt::TempDir dir;
  const auto program = dir.path / "next";
  const auto report = dir.path / "report";
  // The script lists its own open descriptors into the report, so the test sees what the new
  // program really received.
  write_file(program, "#!/bin/sh\nls /proc/$$/fd > \"$TOLVANE_RESTART_REPORT\"\n");
  ::chmod(program.c_str(), 0755);
  // Set before the fork so that the child, and the script after it, inherit the report's path.
  setenv("TOLVANE_RESTART_REPORT", report.c_str(), 1);

  // The restart is tried in a child so that a successful one cannot disturb the test runner.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A listening socket without close-on-exec, as a descriptor that must not survive.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ::dup2(sock, 50);
    // The copy made by dup2 has no close-on-exec flag, so descriptor 50 would pass into the new
    // program unless the restart deals with it.
    auto restarted = shell::restart_process(program);
    // Leaves without running the test runner's exit handlers in the child. Status 3 marks a
    // restart that reported failure.
    _exit(restarted ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  unsetenv("TOLVANE_RESTART_REPORT");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string listing = read_file(report);
  // Guards the next check, which an empty report would pass without proving anything.
  EXPECT_NE(listing.find("0\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("50\n"), std::string::npos) << listing;

  // A program that cannot be started gives an error and the caller keeps running, so this may be
  // called in the test process itself.
  EXPECT_FALSE(shell::restart_process(dir.path / "missing").has_value());
}
