#pragma once

// The serving state the server's files share: the server, its connections and their time
// limits. Only the files of the HTTP server include it.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "private_server/server/http_server.hpp"
#include "private_server/server/one_shot_event.hpp"

namespace tolvane::private_server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Strand = asio::strand<asio::io_context::executor_type>;

// How long a connection that answered with unread request bytes keeps discarding them, so
// that closing it does not reset the answer away before the client reads it.
inline constexpr auto lingering_close = std::chrono::seconds(2);
inline constexpr auto accept_retry_pause = std::chrono::seconds(1);
// At shutdown, how long an answer already being written may still take.
inline constexpr auto shutdown_write_limit = std::chrono::seconds(2);
// Bodies above this size (and chunked ones, whose size is unknown) take one of a few
// places while they are read, parsed and handled: a parsed JSON body can take many times
// its size in memory. Only callers that a route's admission check let in get places;
// everyone else is held to small bodies.
inline constexpr uint64_t large_body_size = 1'048'576;
inline constexpr size_t large_bodies_at_once = 2;
inline constexpr uint64_t stranger_body_limit = 16'384;

using Clock = std::chrono::steady_clock;

// One client connection. Its coroutine alone reads and writes the socket; other threads
// only end its pending operations through `cut`.
struct Connection {
  explicit Connection(asio::io_context& context) : socket(context) {}
  tcp::socket socket;
  PeerAddress peer;
  std::atomic<bool> idle = false;     // waiting for the first byte of a request
  std::atomic<bool> reading = false;  // reading a request header or body
  // When the current read or write is given up (clock ticks); 0 while none is timed.
  std::atomic<Clock::rep> deadline = 0;
  std::mutex closing;  // orders `cut` against the close, so a reused descriptor is never hit
  bool closed = false;
};

inline void time_limit(Connection& connection, Clock::duration limit) {
  connection.deadline = (Clock::now() + limit).time_since_epoch().count();
}

inline void no_time_limit(Connection& connection) { connection.deadline = 0; }

// Ends the connection's pending reads (SHUT_RD) or reads and writes (SHUT_RDWR) from any thread.
inline void cut(Connection& connection, int how) {
  std::lock_guard lock(connection.closing);
  if (!connection.closed) ::shutdown(connection.socket.native_handle(), how);
}

inline std::string text(beast::string_view view) { return std::string(view.data(), view.size()); }

struct HttpServer : std::enable_shared_from_this<HttpServer> {
  HttpServer(const ServeRuntime& threads, tcp::acceptor listener, Router routes, std::chrono::milliseconds timeout,
             ErrorLog error_log)
      : runtime(threads),
        router(std::move(routes)),
        io_timeout(timeout),
        log_error(std::move(error_log)),
        accept_strand(asio::make_strand(threads.control)),
        acceptor(std::move(listener)),
        accept_pause(accept_strand),
        sweep_timer(accept_strand),
        port(acceptor.local_endpoint().port()) {}
  ~HttpServer() {
    if (spare_descriptor >= 0) ::close(spare_descriptor);
  }

  ServeRuntime runtime;
  Router router;
  std::chrono::milliseconds io_timeout;
  ErrorLog log_error;
  Strand accept_strand;
  tcp::acceptor acceptor;
  asio::steady_timer accept_pause;
  asio::steady_timer sweep_timer;
  uint16_t port;
  // Kept free for refusing a connection when the process is out of descriptors.
  int spare_descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  std::mutex mutex;
  std::atomic<bool> stopping = false;
  size_t open_tasks = 1;  // the accept loop and each connection
  // Each connection is owned by its coroutine alone; the server only looks it up.
  std::map<const Connection*, std::weak_ptr<Connection>> connections;
  size_t next_context = 0;  // accept loop only
  OneShotEvent finished;

  // The places for large bodies, and the requests waiting for one, in arrival order.
  std::mutex large_bodies_mutex;
  size_t large_bodies_free = large_bodies_at_once;
  std::deque<std::shared_ptr<struct PlaceWait>> large_bodies_waiting;
};

// A request waiting for a large-body place: woken by the place being handed over, or by
// its deadline.
struct PlaceWait {
  explicit PlaceWait(const asio::any_io_executor& executor) : timer(executor) {}
  asio::steady_timer timer;
  bool handed = false;  // under the server's large_bodies_mutex
};

}  // namespace tolvane::private_server
