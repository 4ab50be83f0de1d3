// Starts, stops and reports the Private host for the three host commands.
#include "private_server/server/lifecycle.hpp"

#include <sys/resource.h>

#include <utility>

#include <boost/asio.hpp>
#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

#include "private_server/api/access_state.hpp"
#include "private_server/api/asset_files.hpp"
#include "private_server/server/http_server.hpp"
#include "private_server/server/lan_address.hpp"
#include "private_server/server/router.hpp"

namespace tolvane::private_server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Dropping it starts the graceful shutdown of its server, like a one-shot sender going away.
struct ShutdownOnDrop {
  void operator()(HttpServer* server) const { begin_shutdown(*server); }
};
using ShutdownSender = std::unique_ptr<HttpServer, ShutdownOnDrop>;

struct RunningServer {
  std::shared_ptr<HttpServer> task;
  ShutdownSender shutdown;  // declared after the task so it goes first
  tcp::endpoint address;
  bool lan_access = false;
  std::string data_directory;
  std::shared_ptr<AccessState> access;  // holds the pairing code the status shows
};

// Every connection takes a descriptor: let the host use as many as the system allows this
// process rather than the customary soft limit of 1,024.
void raise_open_files_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// One per core, so throughput grows with connections up to the number of cores.
size_t worker_count() { return std::max<size_t>(std::thread::hardware_concurrency(), 2); }

}  // namespace

// The asynchronous runtime: one worker thread per core, each running its own io_context (the
// first also runs the commands, the accept loop and the timeout sweep), and the blocking pool.
// A connection stays on one worker, so serving it needs no hand-over between threads.
struct PrivateServerManager {
  PrivateServerManager(std::function<Result<std::filesystem::path>()> resolve, PrivateServerOptions server_options)
      : resolve_app_data_dir(std::move(resolve)),
        options(std::move(server_options)),
        // Asio's default size (twice the processors): many bodies can wait on files or on the
        // database lock at once without holding up the others.
        blocking_pool(std::make_unique<asio::thread_pool>()) {
    for (size_t i = 0; i < worker_count(); ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      work.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts) workers.emplace_back([&context] { context->run(); });
  }

  // Ends the runtime at once: open connections are dropped and the port is freed; only
  // handler bodies already running on the blocking pool are let finish.
  ~PrivateServerManager() {
    work.clear();
    for (auto& context : contexts) context->stop();
    for (auto& worker : workers) worker.join();
    blocking_pool->stop();
    blocking_pool->join();
    blocking_pool.reset();
    running.reset();
    // Connections before the control context, whose accept loop and timers go last.
    while (!contexts.empty()) contexts.pop_back();
  }

  asio::io_context& control() { return *contexts.front(); }

  std::function<Result<std::filesystem::path>()> resolve_app_data_dir;
  PrivateServerOptions options;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::unique_ptr<asio::thread_pool> blocking_pool;
  std::vector<std::thread> workers;

  // Touched only on the control context's thread.
  std::deque<std::function<asio::awaitable<void>()>> queue;
  bool draining = false;
  std::optional<RunningServer> running;
};

namespace {

PrivateServerStatus running_status(const RunningServer& server) {
  const uint16_t port = server.address.port();
  PrivateServerStatus status;
  status.running = true;
  status.lan_access = server.lan_access;
  status.bind_address = server.address.address().to_string() + ":" + std::to_string(port);
  status.local_url = "http://127.0.0.1:" + std::to_string(port);
  if (server.lan_access) {
    if (const auto address = outbound_lan_address()) status.lan_url = "http://" + *address + ":" + std::to_string(port);
  }
  status.data_directory = server.data_directory;
  status.pairing_code = current_pairing_code(server.access->pairing);
  return status;
}

// Signals the server to stop and waits, without a time limit, until it has drained.
asio::awaitable<void> drain(RunningServer server) {
  server.shutdown.reset();
  co_await wait_until_finished(*server.task);
}

asio::awaitable<Result<PrivateServerStatus>> start(PrivateServerManager& manager, bool want_lan) {
  std::optional<RunningServer> held = std::exchange(manager.running, std::nullopt);
  if (held && !has_finished(*held->task) && held->lan_access == want_lan) {
    PrivateServerStatus status = running_status(*held);
    manager.running = std::move(held);
    co_return status;
  }
  if (held) co_await drain(std::move(*held));

  const auto app_data_dir = manager.resolve_app_data_dir();
  if (!app_data_dir) co_return fail("Unable to resolve app data directory: " + app_data_dir.error());
  const std::filesystem::path data_dir = *app_data_dir / "private";
  auto database = Database::initialize(data_dir);
  if (!database) co_return fail(database.error());
  // No server runs on the folder now, so any partial upload in it was cut short.
  remove_partial_uploads(data_dir / "assets");
  make_asset_files_private(data_dir / "assets");

  raise_open_files_limit();
  const tcp::endpoint wanted(want_lan ? asio::ip::address_v4::any() : asio::ip::address_v4::loopback(),
                             manager.options.port);
  auto listener = open_listener(manager.control(), wanted);
  if (!listener) {
    co_return fail("Unable to start Private host on " + wanted.address().to_string() + ":" +
                   std::to_string(wanted.port()) + ": " + listener.error());
  }
  const tcp::endpoint bound(wanted.address(), listener->local_endpoint().port());
  auto access = make_access_state(want_lan);
  ApiState state{std::move(*database), data_dir / "assets", std::chrono::steady_clock::now(), access};
  ServeRuntime runtime{manager.control(), {}, *manager.blocking_pool};
  for (auto& context : manager.contexts) runtime.connections.push_back(context.get());
  auto task = serve(runtime, std::move(*listener), build_router(std::move(state), manager.options.handlers),
                    manager.options.io_timeout, manager.options.log_error);
  manager.running = RunningServer{task, ShutdownSender(task.get()), bound, want_lan, data_dir.string(), access};
  co_return running_status(*manager.running);
}

PrivateServerStatus status(PrivateServerManager& manager) {
  if (manager.running && has_finished(*manager.running->task)) manager.running.reset();
  return manager.running ? running_status(*manager.running) : PrivateServerStatus{};
}

asio::awaitable<PrivateServerStatus> stop(PrivateServerManager& manager) {
  std::optional<RunningServer> held = std::exchange(manager.running, std::nullopt);
  if (held) co_await drain(std::move(*held));
  co_return PrivateServerStatus{};
}

asio::awaitable<void> run_commands(PrivateServerManager& manager) {
  while (!manager.queue.empty()) {
    auto command = std::move(manager.queue.front());
    manager.queue.pop_front();
    co_await command();
  }
  manager.draining = false;
}

// Commands run one at a time, in the order they were asked for.
void enqueue(PrivateServerManager& manager, std::function<asio::awaitable<void>()> command) {
  asio::post(manager.control(), [&manager, command = std::move(command)]() mutable {
    manager.queue.push_back(std::move(command));
    if (manager.draining) return;
    manager.draining = true;
    asio::co_spawn(manager.control(), run_commands(manager), asio::detached);
  });
}

}  // namespace

support::OrderedJson status_to_json(const PrivateServerStatus& status) {
  const auto text_or_null = [](const std::optional<std::string>& text) {
    return text ? support::OrderedJson(*text) : support::OrderedJson(nullptr);
  };
  support::OrderedJson json = support::OrderedJson::object();
  json["running"] = status.running;
  json["lanAccess"] = status.lan_access;
  json["bindAddress"] = text_or_null(status.bind_address);
  json["localUrl"] = text_or_null(status.local_url);
  json["lanUrl"] = text_or_null(status.lan_url);
  json["dataDirectory"] = text_or_null(status.data_directory);
  json["pairingCode"] = text_or_null(status.pairing_code);
  return json;
}

std::shared_ptr<PrivateServerManager> make_private_server_manager(
    std::function<Result<std::filesystem::path>()> resolve_app_data_dir, PrivateServerOptions options) {
  return std::make_shared<PrivateServerManager>(std::move(resolve_app_data_dir), std::move(options));
}

void start_private_server(PrivateServerManager& manager, bool lan_access, StatusCallback done) {
  enqueue(manager, [&manager, lan_access, done = std::move(done)]() -> asio::awaitable<void> {
    auto answer = co_await start(manager, lan_access);
    done(std::move(answer));
  });
}

void private_server_status(PrivateServerManager& manager, StatusCallback done) {
  enqueue(manager, [&manager, done = std::move(done)]() -> asio::awaitable<void> {
    done(status(manager));
    co_return;
  });
}

void stop_private_server(PrivateServerManager& manager, StatusCallback done) {
  enqueue(manager, [&manager, done = std::move(done)]() -> asio::awaitable<void> {
    auto answer = co_await stop(manager);
    done(std::move(answer));
  });
}

}  // namespace tolvane::private_server
