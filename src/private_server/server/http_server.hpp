#pragma once

#include <utility>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "private_server/server/request_head.hpp"
#include "private_server/server/router.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The serve task: an accept loop and one coroutine per connection.
struct HttpServer;

// The threads a server runs on. `control` carries the accept loop and the timeout sweep;
// connections are spread over `connections`, each context run by a single thread, so a
// request is served by one thread from end to end except for its handler body, which runs
// on `blocking_pool`.
struct ServeRuntime {
  boost::asio::io_context& control;
  std::vector<boost::asio::io_context*> connections;
  boost::asio::thread_pool& blocking_pool;
};

// A listening TCP socket on `endpoint`, close-on-exec; the error is the system's text.
Result<boost::asio::ip::tcp::acceptor> open_listener(boost::asio::io_context& context,
                                                     const boost::asio::ip::tcp::endpoint& endpoint);

// Receives error-level log records.
using ErrorLog = std::function<void(std::string_view)>;

// Starts serving HTTP/1.1 on the listener. `io_timeout` bounds every header read (including
// the wait for the next request), body read and write. If serving fails (the listener breaks,
// or anything escapes the accept loop), one record "TOLVANE Private host stopped
// unexpectedly: " and the failure goes to `log_error`, and the server shuts down.
std::shared_ptr<HttpServer> serve(const ServeRuntime& runtime, boost::asio::ip::tcp::acceptor listener, Router router,
                                  std::chrono::milliseconds io_timeout, ErrorLog log_error);

// Stops accepting, closes idle connections and those still receiving a request, gives
// answers at most 2 s more to be written and lets handlers already running finish. Idempotent.
void begin_shutdown(HttpServer& server);
bool has_finished(const HttpServer& server);
// Resumes once every connection has closed and the router (with its storage) is released.
boost::asio::awaitable<void> wait_until_finished(HttpServer& server);

}  // namespace tolvane::private_server
