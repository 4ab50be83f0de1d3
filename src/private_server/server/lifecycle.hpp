#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "private_server/api/handler_registry.hpp"
#include "private_server/api/handler.hpp"
#include "private_server/server/http_server.hpp"
#include "support/error_log.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

inline constexpr uint16_t PRIVATE_SERVER_PORT = 3584;

// What the three Private host commands answer; absent texts are written as null.
struct PrivateServerStatus {
  bool running = false;
  bool lan_access = false;
  std::optional<std::string> bind_address;    // "127.0.0.1:3584" or "0.0.0.0:3584"
  std::optional<std::string> local_url;       // "http://127.0.0.1:3584"
  std::optional<std::string> lan_url;         // only with LAN access and a non-loopback outbound address
  std::optional<std::string> data_directory;  // the data folder as display text
  std::optional<std::string> pairing_code;    // only while LAN access is on
};

// Keys in declared order: running, lanAccess, bindAddress, localUrl, lanUrl, dataDirectory,
// pairingCode.
support::OrderedJson status_to_json(const PrivateServerStatus& status);

// How a manager serves. The product uses the defaults; tests pick a free port (0 lets the
// system choose; the status then names the port actually bound) and their own handlers.
struct PrivateServerOptions {
  uint16_t port = PRIVATE_SERVER_PORT;
  HandlerTable handlers = registered_handlers();
  // Bounds each header read (also the wait for a keep-alive connection's next request), body
  // read and answer write, so a stalled client cannot hold a stop or restart for long.
  std::chrono::milliseconds io_timeout = std::chrono::seconds(30);
  // Where the record of a server that stopped by itself goes.
  ErrorLog log_error = support::write_error_log;
};

// The managed state: the asynchronous runtime (worker threads and blocking pool), the
// command queue that serialises start, status and stop in call order, and the running
// server if any. Destroying it ends the runtime without waiting for clients; it must not be
// destroyed from inside one of its own callbacks.
struct PrivateServerManager;

std::shared_ptr<PrivateServerManager> make_private_server_manager(
    std::function<Result<std::filesystem::path>()> resolve_app_data_dir,
    PrivateServerOptions options = {});

// Each callback runs once, on a worker thread of the manager's runtime. The manager must
// outlive the command.
using StatusCallback = std::function<void(Result<PrivateServerStatus>)>;

void start_private_server(PrivateServerManager& manager, bool lan_access, StatusCallback done);
void private_server_status(PrivateServerManager& manager, StatusCallback done);
void stop_private_server(PrivateServerManager& manager, StatusCallback done);

}  // namespace tolvane::private_server
