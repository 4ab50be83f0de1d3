/*
 * Exercises a host from start to stop through its manager: restarts, failed starts, stops with
 * clients in every awkward state, and the limits on memory, large bodies and descriptors. Start,
 * stop and status commands answer through callbacks; start_host, stop_host and host_status give
 * the result directly, while ask returns a future for tests that must act while a command is
 * pending. Where timing matters, a HeldRequest parks a handler at a known point, so the order of
 * events does not depend on sleeps. The host runs inside the test process, which is why tests can
 * inspect its descriptors and memory through /proc/self, and why they must put changed process
 * limits back.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <fstream>
#include <mutex>

#include "private_server/server/test_host.hpp"
#include "support/run_tool.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {
namespace {

using namespace std::chrono_literals;
using support::Json;
using testing::ask;
using testing::body_request;
using testing::send_once;
using testing::get_request;
using testing::host_status;
using testing::port_of;
using testing::RawClient;
using testing::start_host;
using testing::stop_host;
using testing::TempDir;
using testing::TestHost;

// Status is compared as exact text, so the order of the keys and the nulls of a stopped host are
// part of what is checked.
const std::string stopped_json =
    R"({"running":false,"lanAccess":false,"bindAddress":null,"localUrl":null,"lanUrl":null,"dataDirectory":null,"pairingCode":null})";

std::string json_of(const testing::StatusResult& status) { return support::to_compact_json(status_to_json(status.value())); }

// A handler body that holds its request until the test lets it go.
struct HeldRequest {
  // Guards the three flags below. They only ever go from false to true, so it does not matter
  // whether a waiter arrives before or after the change it waits for.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool finished = false;

  // Runs on the host's side, inside the handler. If release came first, the predicate is already
  // true and the wait returns at once. finished is set only after the wait, so has_finished stays
  // false for as long as the request is parked.
  void hold() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    finished = true;
  }
  // Call this before starting a stop or restart; otherwise the command could overtake the request
  // and the test would prove nothing.
  void wait_entered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    // The handler and the test wait on the same condition variable for different flags, so both
    // are woken and each checks its own.
    changed.notify_all();
  }
  bool has_finished() {
    std::lock_guard lock(mutex);
    return finished;
  }
};

// The handler shares ownership of the held state, so the state exists for as long as the handler
// table does.
HandlerTable held_handlers(const std::shared_ptr<HeldRequest>& held) {
  HandlerTable handlers;
  handlers["create_payee"] = json_handler([held](ApiState, Headers, Json) -> HandlerResult {
    held->hold();
    return Json{{"done", true}};
  });
  return handlers;
}

// A listening socket of the test's own on a loopback port. Like the host, it may reuse a port
// whose old connections linger in TIME_WAIT, but not one that something still listens on.
struct OwnListener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  uint16_t port = 0;
  // With 0 the kernel picks a free port, and getsockname below reads back which one. A bind or
  // listen that fails leaves bound false and does not throw, which is what port_comes_free relies
  // on.
  explicit OwnListener(uint16_t wanted = 0) {
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wanted);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~OwnListener() { ::close(fd); }
  // Declared after the constructor but still initialized before its body runs, so the result
  // stored there is kept.
  bool bound = false;
};

// Whether the test can listen on the port within two seconds: other tests running beside
// this one may briefly hold the same number as the source port of a connection of theirs.
bool port_comes_free(uint16_t port) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The temporary is destroyed at the end of the condition, so the port is free again when this
    // returns true. With 100 attempts 20 ms apart the loop gives up after about 2 s.
    if (OwnListener(port).bound) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::shared_ptr<PrivateServerManager> manager_on(const std::filesystem::path& app_data, PrivateServerOptions options = {}) {
  // The default port becomes 0, so that tests running side by side each get a free one. A test
  // that asks for another port, as the one with a taken port does, keeps it.
  if (options.port == PRIVATE_SERVER_PORT) options.port = 0;
  return make_private_server_manager([app_data]() -> Result<std::filesystem::path> { return app_data; },
                                     std::move(options));
}

TEST(PrivateServerStatusJson, StoppedAndRunningKeepTheirKeyOrder) {
  TempDir app_data;
  auto manager = manager_on(app_data.path);
  EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
  // Stopping a host that was never started is not an error; it answers with the stopped status.
  EXPECT_EQ(json_of(stop_host(*manager)), stopped_json);

  const auto started = start_host(*manager, false);
  const std::string port = std::to_string(port_of(started.value()));
  const std::string data_dir = (app_data.path / "private").string();
  EXPECT_EQ(json_of(started), R"({"running":true,"lanAccess":false,"bindAddress":"127.0.0.1:)" + port +
                                  R"(","localUrl":"http://127.0.0.1:)" + port + R"(","lanUrl":null,"dataDirectory":")" +
                                  data_dir + R"(","pairingCode":null})");
  // A later status query must give the same text as the answer to the start.
  EXPECT_EQ(json_of(host_status(*manager)), json_of(started));
  EXPECT_TRUE(std::filesystem::exists(app_data.path / "private" / "tolvane-private.sqlite3"));
}

TEST(PrivateServerLifecycle, StartingAgainWithTheSameFlagKeepsTheServer) {
  TestHost host;
  RawClient kept(host.port);
  kept.send(get_request("/health"));
  ASSERT_EQ(kept.read_answer()->status, 200);

  // A restart would close the kept connection, as the next test shows, so the second request on it
  // proves that the server was left alone.
  const auto again = start_host(*host.manager, false);
  EXPECT_EQ(port_of(again.value()), host.port);
  EXPECT_FALSE(again->lan_url.has_value());
  // The same server still holds the same connection.
  kept.send(get_request("/health"));
  ASSERT_EQ(kept.read_answer()->status, 200);
}

TEST(PrivateServerLifecycle, SwitchingLanAccessRestartsOnAllInterfaces) {
  TestHost host;
  RawClient old_connection(host.port);
  old_connection.send(get_request("/health"));
  ASSERT_EQ(old_connection.read_answer()->status, 200);

  const auto lan = start_host(*host.manager, true);
  ASSERT_TRUE(lan.has_value()) << lan.error();
  const std::string port = std::to_string(port_of(*lan));
  EXPECT_TRUE(lan->running);
  EXPECT_TRUE(lan->lan_access);
  EXPECT_EQ(lan->bind_address, "0.0.0.0:" + port);
  EXPECT_EQ(lan->local_url, "http://127.0.0.1:" + port);
  // A machine may have no such address, so the URL is checked only when there is one.
  if (lan->lan_url) {
    // "http://" + a non-loopback IPv4 address + ":" + the port.
    const std::string& url = *lan->lan_url;
    ASSERT_TRUE(url.starts_with("http://") && url.ends_with(":" + port)) << url;
    const std::string address = url.substr(7, url.size() - 7 - port.size() - 1);
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << url;
    EXPECT_FALSE(address.starts_with("127.")) << url;
  }
  // Changing the flag replaces the server, so connections of the old one end.
  EXPECT_TRUE(old_connection.closed_by_server());
  EXPECT_EQ(send_once(port_of(*lan), get_request("/health"))->status, 200);

  const auto local = start_host(*host.manager, false);
  EXPECT_EQ(local->bind_address, "127.0.0.1:" + std::to_string(port_of(local.value())));
  EXPECT_FALSE(local->lan_url.has_value());
}

TEST(PrivateServerLifecycle, RestartWaitsForTheRequestInProgressBeforeOpeningTheDatabase) {
  TempDir app_data;
  auto held = std::make_shared<HeldRequest>();
  std::mutex seen_mutex;
  // Gets one entry each time the manager asks for the data directory, saying whether the held
  // request was over by then. The mutex is there because the callback need not run on the test's
  // own thread.
  std::vector<bool> request_done_at_open;
  PrivateServerOptions options;
  options.port = 0;
  options.handlers = held_handlers(held);
  auto manager = make_private_server_manager(
      [&, dir = app_data.path]() -> Result<std::filesystem::path> {
        std::lock_guard lock(seen_mutex);
        request_done_at_open.push_back(held->has_finished());
        return dir;
      },
      std::move(options));
  const uint16_t port = port_of(start_host(*manager, false).value());

  RawClient slow(port);
  slow.send(body_request("POST", "/api/app/payees", "application/json", "{}"));
  held->wait_entered();
  auto restart = ask([&](auto done) { start_private_server(*manager, true, done); });
  // The restart must still be pending while the handler is parked; a result within these 300 ms
  // would mean that it did not wait.
  EXPECT_EQ(restart.wait_for(300ms), std::future_status::timeout);
  held->release();

  const auto restarted = restart.get();
  ASSERT_TRUE(restarted.has_value()) << restarted.error();
  EXPECT_TRUE(restarted->lan_access);
  // The old server is gone by now, but its answer was sent before it closed, so the client can
  // still read it. Connection: close tells the client not to send another request there.
  const auto answer = slow.read_answer();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->body, R"({"done":true})");
  EXPECT_EQ(answer->header("Connection"), "close");
  std::lock_guard lock(seen_mutex);
  // false comes from the first start, before there was any request; true shows that the restart
  // came to the directory only after the handler had finished.
  EXPECT_EQ(request_done_at_open, (std::vector<bool>{false, true}));
}

TEST(PrivateServerLifecycle, StopAnswersStoppedAndFreesThePort) {
  auto held = std::make_shared<HeldRequest>();
  TestHost host(held_handlers(held));
  RawClient slow(host.port);
  slow.send(body_request("POST", "/api/app/payees", "application/json", "{}"));
  held->wait_entered();
  auto stopping = ask([&](auto done) { stop_private_server(*host.manager, done); });
  // As with a restart, a stop waits for a handler that is already running; the client then still
  // gets its 200.
  EXPECT_EQ(stopping.wait_for(300ms), std::future_status::timeout);
  held->release();
  EXPECT_EQ(json_of(stopping.get()), stopped_json);
  EXPECT_EQ(slow.read_answer()->status, 200);
  EXPECT_EQ(json_of(host_status(*host.manager)), stopped_json);
  EXPECT_TRUE(port_comes_free(host.port));
}

TEST(PrivateServerLifecycle, StalledClientsDoNotHoldAStop) {
  // Idle connections close at once, however long the read timeout.
  {
    // One client has sent nothing at all, the other has had an answer and sits idle. With a read
    // timeout of ten minutes, a stop that waited for either would run into the guard below.
    TestHost host({}, std::chrono::minutes(10));
    RawClient silent(host.port);
    RawClient kept_alive(host.port);
    kept_alive.send(get_request("/health"));
    ASSERT_EQ(kept_alive.read_answer()->status, 200);
    auto stopped = ask([&](auto done) { stop_private_server(*host.manager, done); });
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);  // a hang guard
    EXPECT_EQ(json_of(stopped.get()), stopped_json);
    EXPECT_TRUE(kept_alive.closed_by_server());
    EXPECT_TRUE(silent.closed_by_server());
  }
  // A client stuck halfway through its header or body is dropped at once.
  {
    HandlerTable handlers;
    handlers["pair_workstation"] = json_only_handler([](ApiState, Json body) -> HandlerResult { return body; });
    TestHost host(std::move(handlers), 1s);
    RawClient half_header(host.port);
    // The header breaks off in the middle of a name; the other client announces 100 body bytes and
    // sends 5. Neither request is complete, so no handler is running that the stop would have to
    // wait for.
    half_header.send("GET /health HTTP/1.1\r\nHo");
    RawClient half_body(host.port);
    half_body.send("POST /api/private/pair HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Content-Length: 100\r\n\r\n{\"a\":");
    auto stopped = ask([&](auto done) { stop_private_server(*host.manager, done); });
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);  // a hang guard
    EXPECT_EQ(json_of(stopped.get()), stopped_json);
  }
}

TEST(PrivateServerLifecycle, FailedStartsLeaveTheHostStopped) {
  // Port taken by another program.
  {
    TempDir app_data;
    // Listens until the end of the block, so the port is taken for the whole start attempt.
    OwnListener other;
    ASSERT_TRUE(other.bound);
    PrivateServerOptions options;
    options.port = other.port;
    auto manager = manager_on(app_data.path, std::move(options));
    const auto started = start_host(*manager, false);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), "Unable to start Private host on 127.0.0.1:" + std::to_string(other.port) + ": " +
                                   support::os_error_text(EADDRINUSE));
    EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
  }
  // The shell cannot name the data directory.
  {
    auto manager = make_private_server_manager([]() -> Result<std::filesystem::path> { return fail("no home"); });
    const auto started = start_host(*manager, false);
    EXPECT_EQ(started.error(), "Unable to resolve app data directory: no home");
    EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
  }
  // The data folder cannot be made: the storage's own text, unchanged.
  {
    TempDir app_data;
    // A plain file sits where the data folder should go, so the folder cannot be created.
    std::ofstream(app_data.path / "private") << "not a folder";
    auto manager = manager_on(app_data.path);
    const auto started = start_host(*manager, false);
    ASSERT_FALSE(started.has_value());
    // The expected text comes from making the same call directly, so the test does not depend on
    // how the storage words it.
    EXPECT_EQ(started.error(), Database::initialize(app_data.path / "private").error());
    EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
  }
}

TEST(PrivateServerLifecycle, AFailedRestartStopsTheOldServer) {
  TempDir app_data;
  int calls = 0;
  PrivateServerOptions options;
  options.port = 0;
  auto manager = make_private_server_manager(
      [&, dir = app_data.path]() -> Result<std::filesystem::path> {
        // The first start gets the directory, the second gets an error. By then the old server has
        // already been stopped, and it is not brought back: the host ends up stopped and its port
        // is free.
        if (++calls > 1) return fail("gone");
        return dir;
      },
      std::move(options));
  const uint16_t port = port_of(start_host(*manager, false).value());
  EXPECT_EQ(start_host(*manager, true).error(), "Unable to resolve app data directory: gone");
  EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
  EXPECT_TRUE(port_comes_free(port));
}

TEST(PrivateServerLifecycle, CommandsAnswerInTheOrderTheyWereAsked) {
  TempDir app_data;
  auto manager = manager_on(app_data.path);
  std::mutex mutex;
  std::vector<std::pair<int, bool>> answers;
  std::promise<void> last;
  // The index is captured by value, since the parameter is gone once record returns; the rest
  // lives in the test body and is captured by reference.
  const auto record = [&](int index) {
    return [&, index](testing::StatusResult result) {
      std::lock_guard lock(mutex);
      answers.emplace_back(index, result.value().running);
      if (index == 4) last.set_value();
    };
  };
  // The five commands are issued without waiting for any answer, so their order is up to the
  // manager.
  start_private_server(*manager, false, record(0));
  private_server_status(*manager, record(1));
  stop_private_server(*manager, record(2));
  private_server_status(*manager, record(3));
  start_private_server(*manager, false, record(4));
  // The last callback adds its entry before it fulfils the promise, so the list is read only once
  // that entry is in it.
  last.get_future().wait();
  const std::vector<std::pair<int, bool>> expected{{0, true}, {1, true}, {2, false}, {3, false}, {4, true}};
  EXPECT_EQ(answers, expected);
}

// The descriptor of this process's socket listening on the port, or -1.
int listener_on(uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int listening = 0;
    socklen_t flag_size = sizeof listening;
    // Descriptors that are not sockets make getsockname fail and are skipped, as are sockets of
    // other families or ports.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET ||
        ntohs(address.sin_port) != port) {
      continue;
    }
    // Connections accepted by the host have the same local port as its listener, so the port alone
    // is not enough; SO_ACCEPTCONN is set only on a socket that listens.
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && listening) return fd;
  }
  return -1;
}

TEST(PrivateServerLifecycle, ServingThatFailsEndsWithOneErrorRecord) {
  TempDir app_data;
  struct Records {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  // Shared with the log callback, so the records remain valid for as long as the options that hold
  // it.
  auto records = std::make_shared<Records>();
  PrivateServerOptions options;
  options.port = 0;
  options.handlers = {};
  options.log_error = [records](std::string_view line) {
    std::lock_guard lock(records->mutex);
    records->lines.emplace_back(line);
  };
  auto manager = make_private_server_manager(
      [dir = app_data.path]() -> Result<std::filesystem::path> { return dir; }, std::move(options));
  const uint16_t port = port_of(start_host(*manager, false).value());
  ASSERT_EQ(send_once(port, get_request("/health"))->status, 200);

  // The listener breaks under the accept loop: the failure escapes it and ends serving.
  const int listener = listener_on(port);
  ASSERT_GE(listener, 0);
  // On Linux, accept on a listener that was shut down fails with EINVAL, which is the "Invalid
  // argument" in the expected record.
  ASSERT_EQ(::shutdown(listener, SHUT_RDWR), 0);
  const auto give_up = std::chrono::steady_clock::now() + 60s;  // hang guard
  // Nothing tells the test when the accept loop has failed, so it asks for the status every 10 ms
  // until the host reports itself stopped.
  while (host_status(*manager).value().running) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the server kept running";
    std::this_thread::sleep_for(10ms);
  }
  std::lock_guard lock(records->mutex);
  // Comparing the whole list also checks the count: a failure that was logged twice would not
  // match.
  EXPECT_EQ(records->lines, std::vector<std::string>{"TOLVANE Private host stopped unexpectedly: Unable to accept "
                                                     "connections: Invalid argument"});
  EXPECT_EQ(json_of(host_status(*manager)), stopped_json);
}

TEST(PrivateServerLifecycle, SocketsAreNotInheritedByChildren) {
  TestHost host;
  RawClient client(host.port);
  client.send(get_request("/health"));
  ASSERT_EQ(client.read_answer()->status, 200);
  // The shell's child lists its own descriptors. At this moment the test process holds the
  // listener and both ends of a connection; one without close-on-exec would appear in the listing
  // as "socket:".
  const auto listing = support::run_tool("sh", {"-c", "ls -l /proc/self/fd"});
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->stdout_text.find("socket:"), std::string::npos) << listing->stdout_text;
}

TEST(PrivateServerLifecycle, DroppingTheManagerEndsEverythingAndFreesThePort) {
  TempDir app_data;
  auto manager = manager_on(app_data.path);
  const uint16_t port = port_of(start_host(*manager, false).value());
  RawClient idle(port);
  idle.send(get_request("/health"));
  ASSERT_EQ(idle.read_answer()->status, 200);
  RawClient half(port);
  half.send("GET /health HTTP/1.1\r\n");
  // No stop was asked for. Dropping the manager has to end the server by itself, with one client
  // idle and another halfway through its header.
  manager.reset();
  EXPECT_TRUE(idle.closed_by_server());
  EXPECT_TRUE(port_comes_free(port));
}

}  // namespace
}  // namespace tolvane::private_server

namespace tolvane::private_server {
namespace {

using namespace std::chrono_literals;
using support::Json;
using testing::RawClient;
using testing::TestHost;

// The create_bank echo takes any JSON, arrays included, which the large bodies below rely on.
HandlerTable echo_and_big_answer() {
  HandlerTable handlers;
  handlers["create_bank"] =
      testing::open_to_all(json_handler([](ApiState, Headers, Json body) -> HandlerResult { return body; }));
  // An answer far larger than the socket buffers, for a client that never reads it. Already
  // JSON text: serializing this much would make the test's time the sanitizer's.
  handlers["list_banks"] = headers_handler([](ApiState, Headers) -> TextResult {
    // 32 << 20 is 33,554,432 letters; with the quotes around them the text is a valid JSON string.
    return JsonText{"\"" + std::string(32 << 20, 'x') + "\""};
  });
  return handlers;
}

// Whether everything sent on the socket has reached the peer (none left unacknowledged),
// within a minute.
bool delivered(int fd) {
  // 12,000 attempts 5 ms apart make the minute. SIOCOUTQ reports the bytes in the send queue that
  // the peer has not acknowledged, so 0 means they have arrived; a failing ioctl ends the wait at
  // once.
  for (int attempt = 0; attempt < 12'000; ++attempt) {
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) return false;
    if (unacknowledged == 0) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(PrivateServerShutdown, RequestsStillArrivingAndUnreadAnswersDoNotHoldAStop) {
  const struct {
    const char* name;
    std::string sent;
    // Whether the request is complete and an answer is due. Only then does the test wait for first
    // bytes before it asks for the stop.
    bool answered;
  } clients[] = {
      {"half a header", "GET /health HTTP/1.1\r\nHo", false},
      {"half a body", "POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: 100\r\n\r\n{\"a\":", false},
      {"an answer it does not read", testing::get_request("/api/app/banks"), true},
  };
  for (const auto& client : clients) {
    // However long the read and write time limit, a stop ends within a few seconds.
    TestHost host(echo_and_big_answer(), 10min);
    RawClient stalled(host.port);
    // A small receive buffer fills quickly, so the host's write of the 32 MiB answer gets stuck
    // while this client does not read.
    const int small = 4096;
    ::setsockopt(stalled.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    stalled.send(client.sent);
    // The host now holds every byte sent; an answer has begun to arrive.
    ASSERT_TRUE(delivered(stalled.fd)) << client.name;
    if (client.answered) {
      ASSERT_EQ(::poll(std::array{pollfd{stalled.fd, POLLIN, 0}}.data(), 1, 60'000), 1) << client.name;
    }
    auto stopped = testing::ask([&](auto done) { stop_private_server(*host.manager, done); });
    // A hang guard: a stop held by this client would last the ten-minute time limit.
    EXPECT_EQ(stopped.wait_for(60s), std::future_status::ready) << client.name;
    // After a missed deadline the test still waits here, because the pending stop refers to the
    // host of this iteration.
    stopped.wait();
  }
}

TEST(PrivateServerLimits, OnlyAFewLargeBodiesAreTakenInAtOnce) {
  TestHost host(echo_and_big_answer());
  // The body is 5,000,000 bytes, under the body limit, so a client that is kept waiting is waiting
  // for a place and not being refused.
  const auto large_header = [](bool expects_continue) {
    return std::string("POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                       "Content-Length: 5000000\r\n") +
           (expects_continue ? "Expect: 100-continue\r\n" : "") + "\r\n";
  };
  // Waits up to `limit` for the interim answer.
  const auto asked_to_continue = [](RawClient& client, std::chrono::milliseconds limit) {
    // The time is split into seconds and microseconds: 1000 ms gives 1 and 0, and 1500 ms would
    // give 1 and 500,000. When it runs out, recv returns -1, the loop ends and the incomplete text
    // counts as not asked.
    timeval wait{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(client.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string interim;
    char byte;
    while (interim.find("\r\n\r\n") == std::string::npos && ::recv(client.fd, &byte, 1, 0) == 1) interim += byte;
    return interim.starts_with("HTTP/1.1 100 Continue");
  };
  RawClient first(host.port), second(host.port);
  // The opening bracket starts the body, and the missing rest keeps both requests in progress, so
  // each holds its place.
  first.send(large_header(false) + "[");
  second.send(large_header(false) + "[");
  // Gives the host time to take in both requests before the third one arrives.
  std::this_thread::sleep_for(200ms);

  RawClient third(host.port);
  third.send(large_header(true));
  // The third client has sent only its header. The host asks for a body when it is ready to read
  // it, so silence here means that the request is waiting.
  EXPECT_FALSE(asked_to_continue(third, 1000ms)) << "two large bodies are being read already";
  RawClient small(host.port);
  small.send("POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
             "Expect: 100-continue\r\n\r\n");
  EXPECT_TRUE(asked_to_continue(small, 60000ms)) << "small bodies do not wait";

  // With the bracket sent earlier this makes 1 + 4,999,998 + 1 = 5,000,000 bytes, an empty JSON
  // array padded with spaces.
  first.send(std::string(5'000'000 - 2, ' ') + "]");
  EXPECT_EQ(first.read_answer()->status, 200);
  // The third request was left waiting, not dropped: the interim answer now arrives on the same
  // connection without anything being sent again.
  EXPECT_TRUE(asked_to_continue(third, 60000ms)) << "a place came free";
}

// Resident memory of this process (the host runs inside it), in bytes.
size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total_pages = 0, resident_pages = 0;
  statm >> total_pages >> resident_pages;
  // The first two numbers in statm are the total and the resident size in pages, so the second is
  // multiplied by the page size.
  return resident_pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(PrivateServerLimits, MemoryOfALargeBodyGoesBackAfterItsRequest) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory on purpose";
#endif
  TestHost host(echo_and_big_answer());
  // Half a million small objects: parsed, they take many times the body's 4.5 MB.
  std::string body = "[";
  for (int i = 0; i < 500'000; ++i) body += "{\"a\":1},";
  // Turns the comma after the last object into the closing bracket.
  body.back() = ']';
  // The client is gone when this returns, so no open connection holds on to the body while memory
  // is measured.
  const auto send_large = [&] {
    RawClient client(host.port);
    client.send(testing::body_request("POST", "/api/app/banks", "application/json", body));
    return client.read_answer()->status;
  };
  ASSERT_EQ(send_large(), 200);  // the first one may grow lasting structures
  const size_t before = resident_bytes();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(send_large(), 200);
  const size_t after = resident_bytes();
  // Three more requests may add less than 24 MiB together. The difference in the message is
  // unsigned, but it is printed only on failure, when after is the larger.
  EXPECT_LT(after, before + (24u << 20)) << "kept " << ((after - before) >> 20) << " MiB";
}

TEST(PrivateServerLimits, TheOpenFilesLimitIsRaisedToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max <= 256) GTEST_SKIP() << "no room below the hard limit";
  rlimit lowered = saved;
  // Only the soft limit is lowered, which leaves the host free to raise it again without
  // privileges.
  lowered.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  {
    TestHost host;
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    // Starting the host is enough to raise the limit. It applies to the whole process, so the
    // saved value is put back once the host is gone.
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(PrivateServerLimits, OutOfDescriptorsNewConnectionsAreClosedAtOnce) {
  TestHost host;
  // Every connection thread (one per core, taken in turn) has served once, so each has its
  // event loop: one set up while out of descriptors would fail in a way this test does not
  // look at (and the sanitizers' own checks need descriptors too).
  const unsigned threads = std::max(std::thread::hardware_concurrency(), 2u);
  // Two rounds over the threads. hardware_concurrency may return 0 when it does not know, so at
  // least 2 are assumed.
  for (unsigned i = 0; i < 2 * threads; ++i) {
    EXPECT_EQ(testing::send_once(host.port, testing::get_request("/health"))->status, 200);
  }
  // The client sockets are created before the limit drops, so connecting them later takes no new
  // descriptor and the shortage falls on the host.
  std::vector<int> sockets;
  for (int i = 0; i < 40; ++i) sockets.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  const auto open_now = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  rlimit tight = saved;
  // 40 connections meet room for about 8, so some 32 find no descriptor; asking for 25 closed ones
  // below leaves a margin.
  tight.rlim_cur = static_cast<rlim_t>(open_now + 8);  // room for a few connections only
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(host.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the handshake for a listening socket by itself, so connect succeeds even
  // before the host has accepted.
  for (const int fd : sockets) ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Within a few seconds (far below the 30 s read limit) the connections the host had no
  // descriptor for are closed instead of waiting.
  std::vector<pollfd> watched;
  for (const int fd : sockets) watched.push_back(pollfd{fd, POLLIN, 0});
  const auto until = std::chrono::steady_clock::now() + 5s;
  int closed = 0;
  while (std::chrono::steady_clock::now() < until && closed < 25) {
    ::poll(watched.data(), watched.size(), 100);
    // Counted afresh each round, since poll reports a closed connection again every time. The
    // clients have sent nothing, so the host has nothing to answer, and a readable socket can only
    // mean that it was closed.
    closed = 0;
    for (auto& entry : watched) closed += (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  EXPECT_GE(closed, 25);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  for (const int fd : sockets) ::close(fd);

  // With descriptors back, the host serves as before.
  EXPECT_EQ(testing::send_once(host.port, testing::get_request("/health"))->status, 200);
}

}  // namespace
}  // namespace tolvane::private_server
