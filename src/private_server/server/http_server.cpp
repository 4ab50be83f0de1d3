// The HTTP server's connection loop: accepts connections, waits for each request without a
// coroutine, reads its header, has it answered and closes the connection when done.
#include "private_server/server/http_server.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "private_server/server/answers.hpp"
#include "private_server/server/body_reading.hpp"
#include "private_server/server/exchange.hpp"
#include "private_server/server/request_head.hpp"
#include "private_server/server/server_state.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

void task_ended(HttpServer& server) {
  {
    std::lock_guard lock(server.mutex);
    if (--server.open_tasks != 0) return;
    // Nothing serves any more: release the storage before anyone learns the task ended.
    server.router = Router{};
  }
  server.finished.fire();
}

// A connection as a task of the server: it ends when neither a coroutine serving its requests
// nor the wait for its next request holds it any more.
struct ConnectionTask {
  std::shared_ptr<HttpServer> server;
  std::shared_ptr<Connection> connection;
  ~ConnectionTask() {
    {
      std::lock_guard lock(server->mutex);
      server->connections.erase(connection.get());
    }
    task_ended(*server);
  }
};

const boost::system::error_category& http_parse_errors() {
  return http::make_error_code(http::error::bad_target).category();
}

asio::awaitable<void> close_connection(Connection& connection, bool unread_input) {
  error_code ec;
  connection.socket.shutdown(tcp::socket::shutdown_send, ec);
  if (unread_input && !ec) {
    time_limit(connection, lingering_close);
    char scratch[16384];
    while (!ec) {
      co_await connection.socket.async_read_some(asio::buffer(scratch), asio::redirect_error(asio::use_awaitable, ec));
    }
  }
  std::lock_guard lock(connection.closing);
  connection.closed = true;
  connection.socket.close(ec);
}

// What serving one request leaves for its connection.
struct Served {
  bool go_on = false;  // the answer was written and the connection stays open
  bool unread_input = false;
};

// Reads and answers one request whose first bytes are in `buffer`. Its frame, the largest of
// a connection's, exists only while a request is served, not while the connection idles.
asio::awaitable<Served> serve_request(HttpServer& server, Connection& connection, beast::flat_buffer& buffer) {
  if (!begin_reading(server, connection)) co_return Served{};
  error_code ec;
  http::request_parser<http::empty_body> head;
  // The limit is checked per route once the header is known (boost::none is mishandled on 1.74).
  head.body_limit(std::numeric_limits<std::uint64_t>::max());
  co_await http::async_read_header(connection.socket, buffer, head, asio::redirect_error(asio::use_awaitable, ec));
  no_time_limit(connection);
  connection.reading = false;
  if (ec) {
    const bool malformed = ec.category() == http_parse_errors() && ec != http::error::end_of_stream &&
                           ec != http::error::partial_message;
    if (!malformed) co_return Served{};
    Answer bad_request{400, "", "", {}};
    co_await write_answer(server, connection, bad_request, AnswerFraming{});
    co_return Served{.unread_input = true};
  }
  if (has_unsupported_transfer_coding(head)) {
    // Its body cannot be read as sent, and its bytes must never be taken for the next request.
    Answer refusal = plain(400, "Transfer-Encoding must be chunked alone");
    co_await write_answer(server, connection, refusal, AnswerFraming{.version = head.get().version()});
    co_return Served{.unread_input = true};
  }
  const unsigned version = head.get().version();
  const bool head_only = head.get().method() == http::verb::head;
  Exchange exchange = co_await respond(server, connection, buffer, head);
  if (exchange.broken) co_return Served{};
  const AnswerFraming framing{.version = version, .head_only = head_only, .keep_alive = exchange.keep_alive};
  const bool written = co_await write_answer(server, connection, exchange.answer, framing);
  co_return Served{written && exchange.keep_alive, exchange.unread_input};
}

void wait_for_request(std::shared_ptr<ConnectionTask> task);

// Serves the requests that arrived once the connection became readable (`waited` tells how
// the wait ended), as long as their bytes keep coming with the answers; then the connection
// goes back to waiting, or closes.
asio::awaitable<void> serve_connection(std::shared_ptr<ConnectionTask> task, error_code waited) {
  HttpServer& server = *task->server;
  Connection& connection = *task->connection;
  Served served;
  if (!waited) {
    beast::flat_buffer buffer;
    error_code ec;
    const size_t received =
        co_await connection.socket.async_read_some(buffer.prepare(4096), asio::redirect_error(asio::use_awaitable, ec));
    connection.idle = false;
    if (!ec && received > 0) {
      buffer.commit(received);
      do {
        served = co_await serve_request(server, connection, buffer);
        // The wait for the next request counts as part of its header read.
        if (served.go_on) time_limit(connection, server.io_timeout);
      } while (served.go_on && buffer.size() > 0);
    }
  }
  if (served.go_on) {
    wait_for_request(std::move(task));
    co_return;
  }
  co_await close_connection(connection, served.unread_input);
}

void start_serving(std::shared_ptr<ConnectionTask> task, error_code waited) {
  auto executor = task->connection->socket.get_executor();
  asio::co_spawn(executor, serve_connection(std::move(task), waited), asio::detached);
}

// Waits for the connection's next request outside any coroutine, so an idle connection holds
// no coroutine frame nor read buffer; its first bytes start the coroutine that serves it.
void wait_for_request(std::shared_ptr<ConnectionTask> task) {
  Connection& connection = *task->connection;
  connection.idle = true;
  // Checked after marking idle: a shutdown either sees the mark or is seen here.
  if (task->server->stopping) return start_serving(std::move(task), asio::error::operation_aborted);
  connection.socket.async_wait(tcp::socket::wait_read, [task = std::move(task)](error_code waited) mutable {
    start_serving(std::move(task), waited);
  });
}

PeerAddress peer_of(const tcp::socket& socket) {
  error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return {};
  std::string ip = remote.address().to_string();
  const bool loopback = is_local_machine_peer(ip);
  return PeerAddress{std::move(ip), remote.port(), loopback};
}

void start_connection(const std::shared_ptr<HttpServer>& server, int fd, bool ipv6) {
  // Connections are spread over the single-threaded contexts; each stays on its own.
  asio::io_context& context = *server->runtime.connections[server->next_context++ % server->runtime.connections.size()];
  std::shared_ptr<Connection> connection;
  try {
    // A context's first socket sets up its event loop, which needs descriptors of its own.
    connection = std::make_shared<Connection>(context);
  } catch (const std::exception&) {
    ::close(fd);
    return;
  }
  error_code ec;
  connection->socket.assign(ipv6 ? tcp::v6() : tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    return;
  }
  // An answer's last segment goes out at once, not after the client's delayed ACK of the
  // one before (up to 40 ms for every answer longer than one segment).
  connection->socket.set_option(tcp::no_delay(true), ec);
  connection->peer = peer_of(connection->socket);
  {
    std::lock_guard lock(server->mutex);
    if (server->stopping) return;  // the socket closes with the connection
    server->connections.emplace(connection.get(), connection);
    ++server->open_tasks;
  }
  // The wait for the first request counts as part of its header read.
  time_limit(*connection, server->io_timeout);
  wait_for_request(std::make_shared<ConnectionTask>(server, std::move(connection)));
}

// Out of descriptors, a pending connection would wait unseen until one is freed: accept it
// with the spare descriptor and close it at once, so its client learns now.
bool refuse_pending_connection(HttpServer& server) {
  if (server.spare_descriptor < 0) return false;
  ::close(server.spare_descriptor);
  const int fd = ::accept4(server.acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
  const bool refused = fd >= 0;
  if (refused) ::close(fd);
  server.spare_descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return refused;
}

asio::awaitable<void> accept_loop(std::shared_ptr<HttpServer> server) {
  struct AcceptTask {
    HttpServer& server;
    ~AcceptTask() { task_ended(server); }
  } task{*server};
  const bool ipv6 = server->acceptor.local_endpoint().address().is_v6();
  while (!server->stopping) {
    error_code ec;
    co_await server->acceptor.async_wait(tcp::acceptor::wait_read, asio::redirect_error(asio::use_awaitable, ec));
    if (server->stopping) break;
    int fd = -1;
    if (!ec) {
      // accept4 gives the new socket close-on-exec atomically, so no child can inherit it.
      fd = ::accept4(server->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        start_connection(server, fd, ipv6);
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && refuse_pending_connection(*server)) continue;
      if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EFAULT) {
        // The listener itself is broken: nothing will ever be accepted again.
        throw std::system_error(errno, std::system_category(), "Unable to accept connections");
      }
    }
    // Out of memory (or no spare descriptor): the pending connection waits; try again shortly.
    server->accept_pause.expires_after(accept_retry_pause);
    co_await server->accept_pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
}

// Cuts connections whose read or write has outlived its time limit. One sweep for all
// connections keeps timeouts off the path of every request.
asio::awaitable<void> sweep_deadlines(std::shared_ptr<HttpServer> server) {
  const auto interval = std::clamp<Clock::duration>(server->io_timeout / 4, std::chrono::milliseconds(10),
                                                    std::chrono::seconds(1));
  while (!server->finished.fired()) {
    error_code ec;
    server->sweep_timer.expires_after(interval);
    co_await server->sweep_timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    const Clock::rep now = Clock::now().time_since_epoch().count();
    std::lock_guard lock(server->mutex);
    for (const auto& [key, entry] : server->connections) {
      const auto connection = entry.lock();
      if (!connection) continue;
      const Clock::rep deadline = connection->deadline;
      if (deadline != 0 && deadline < now) cut(*connection, SHUT_RDWR);
    }
  }
}

void stopped_unexpectedly(HttpServer& server, std::exception_ptr failure) {
  std::string text = "unknown failure";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& caught) {
    text = caught.what();
  } catch (...) {
  }
  try {
    server.log_error("TOLVANE Private host stopped unexpectedly: " + text);
  } catch (...) {
    // The record is lost, but the server still stops.
  }
  begin_shutdown(server);
}

}  // namespace

Result<tcp::acceptor> open_listener(asio::io_context& context, const tcp::endpoint& endpoint) {
  const int family = endpoint.address().is_v6() ? AF_INET6 : AF_INET;
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(support::os_error_text(errno));
  tcp::acceptor acceptor(context);
  error_code ec;
  acceptor.assign(endpoint.protocol(), fd, ec);
  if (ec) {
    ::close(fd);
    return fail(support::os_error_text(ec.value()));
  }
  acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(1024, ec);
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) return fail(support::os_error_text(ec.value()));
  return acceptor;
}

std::shared_ptr<HttpServer> serve(const ServeRuntime& runtime, tcp::acceptor listener, Router router,
                                  std::chrono::milliseconds io_timeout, ErrorLog log_error) {
  auto server = std::make_shared<HttpServer>(runtime, std::move(listener), std::move(router), io_timeout,
                                             std::move(log_error));
  // Whatever ends either task with an exception ends serving, on the record, never silently.
  const auto stop_on_failure = [server](std::exception_ptr failure) {
    if (failure) stopped_unexpectedly(*server, failure);
  };
  asio::co_spawn(server->accept_strand, accept_loop(server), stop_on_failure);
  asio::co_spawn(server->accept_strand, sweep_deadlines(server), stop_on_failure);
  return server;
}

void begin_shutdown(HttpServer& server) {
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(server.mutex);
    if (server.stopping) return;
    server.stopping = true;
    for (const auto& [key, entry] : server.connections) {
      if (auto connection = entry.lock()) open.push_back(std::move(connection));
    }
  }
  asio::post(server.accept_strand, [server = server.shared_from_this()] {
    error_code ignored;
    server->acceptor.close(ignored);
    server->accept_pause.cancel();
  });
  // Requests still arriving are dropped; answers being written get a short while more;
  // handlers already running finish and write their answers within the same limit.
  const Clock::rep write_deadline = (Clock::now() + shutdown_write_limit).time_since_epoch().count();
  for (const auto& connection : open) {
    if (connection->idle || connection->reading) {
      cut(*connection, SHUT_RD);
      continue;
    }
    Clock::rep deadline = connection->deadline;
    while (deadline > write_deadline && !connection->deadline.compare_exchange_weak(deadline, write_deadline)) {
    }
  }
}

bool has_finished(const HttpServer& server) { return server.finished.fired(); }

asio::awaitable<void> wait_until_finished(HttpServer& server) { co_await server.finished.wait(); }

}  // namespace tolvane::private_server
