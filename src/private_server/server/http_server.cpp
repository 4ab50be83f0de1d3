// The HTTP server: accepts connections, reads requests, runs handlers and writes answers.
#include "private_server/server/http_server.hpp"

#include <malloc.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <algorithm>
#include <atomic>
#include <deque>
#include <cerrno>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "private_server/server/cors.hpp"
#include "private_server/server/one_shot_event.hpp"
#include "private_server/server/query_string.hpp"
#include "private_server/server/request_head.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Strand = asio::strand<asio::io_context::executor_type>;

namespace {

// How long a connection that answered with unread request bytes keeps discarding them, so
// that closing it does not reset the answer away before the client reads it.
constexpr auto lingering_close = std::chrono::seconds(2);
constexpr auto accept_retry_pause = std::chrono::seconds(1);
// At shutdown, how long an answer already being written may still take.
constexpr auto shutdown_write_limit = std::chrono::seconds(2);
// Bodies above this size (and chunked ones, whose size is unknown) take one of a few
// places while they are read, parsed and handled: a parsed JSON body can take many times
// its size in memory. Only callers that a route's admission check let in get places;
// everyone else is held to small bodies.
constexpr uint64_t large_body_size = 1'048'576;
constexpr size_t large_bodies_at_once = 2;
constexpr uint64_t stranger_body_limit = 16'384;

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

void time_limit(Connection& connection, Clock::duration limit) {
  connection.deadline = (Clock::now() + limit).time_since_epoch().count();
}

void no_time_limit(Connection& connection) { connection.deadline = 0; }

// Ends the connection's pending reads (SHUT_RD) or reads and writes (SHUT_RDWR) from any thread.
void cut(Connection& connection, int how) {
  std::lock_guard lock(connection.closing);
  if (!connection.closed) ::shutdown(connection.socket.native_handle(), how);
}

}  // namespace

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

std::string text(beast::string_view view) { return std::string(view.data(), view.size()); }

Answer plain(int status, std::string body) { return Answer{status, "text/plain; charset=utf-8", std::move(body), {}}; }

Answer body_too_large() { return plain(413, "Failed to buffer the request body: length limit exceeded"); }

Answer task_failed(std::string_view failure) {
  return to_answer(api_error(500, "Private host task failed: " + std::string(failure)));
}

// Runs a handler body on the blocking pool and resumes the caller on its own executor.
asio::awaitable<Answer> run_blocking(asio::thread_pool& pool, BlockingBody body) {
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Answer)>(
      [&pool](auto handler, BlockingBody work) {
        asio::post(pool, [handler = std::move(handler), work = std::move(work)]() mutable {
          Answer answer;
          {
            // The body (and the state it holds) is gone before the request resumes.
            BlockingBody running = std::move(work);
            try {
              answer = running();
            } catch (const std::exception& failure) {
              answer = task_failed(failure.what());
            } catch (...) {
              answer = task_failed("unknown failure");
            }
          }
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor, [handler = std::move(handler), answer = std::move(answer)]() mutable {
            handler(std::move(answer));
          });
        });
      },
      asio::use_awaitable, std::move(body));
}

struct BodyRead {
  Result<std::string> body;
  bool fully_read = false;  // false: request bytes remain unread on the connection
  bool broken = false;      // the connection cannot carry another request
  bool busy = false;        // no large-body place came free in time
};

Answer host_busy() {
  return to_answer(api_error(503, "The Private host is busy receiving other large requests. Try again in a moment."));
}

// One of the places for a large body, held from its read until the request is answered.
// Giving it back returns the memory the request freed to the system.
struct LargeBodyPlace {
  HttpServer* server = nullptr;
  LargeBodyPlace() = default;
  LargeBodyPlace(const LargeBodyPlace&) = delete;
  LargeBodyPlace& operator=(const LargeBodyPlace&) = delete;
  ~LargeBodyPlace() {
    if (!server) return;
    std::shared_ptr<PlaceWait> next;
    {
      std::lock_guard lock(server->large_bodies_mutex);
      if (server->large_bodies_waiting.empty()) {
        ++server->large_bodies_free;
      } else {
        next = std::move(server->large_bodies_waiting.front());
        server->large_bodies_waiting.pop_front();
        next->handed = true;
      }
    }
    // The waiter's timer belongs to its connection's thread; wake it there.
    if (next) asio::post(next->timer.get_executor(), [next] { next->timer.cancel(); });
    ::malloc_trim(0);
  }
};

// How long an admitted request waits for a place, and how long a body holding one may go
// without a byte before it loses it.
Clock::duration place_time_limit(const HttpServer& server) { return server.io_timeout / 3; }

bool may_be_large(const http::request_parser<http::empty_body>& head) {
  return head.chunked() || head.content_length().value_or(0) > large_body_size;
}

// Waits for a place, within its time limit; the place passes to `place`. False when the
// wait ran out.
asio::awaitable<bool> take_place(HttpServer& server, LargeBodyPlace& place) {
  if (place.server) co_return true;
  auto turn = std::make_shared<PlaceWait>(co_await asio::this_coro::executor);
  turn->timer.expires_after(place_time_limit(server));
  {
    std::lock_guard lock(server.large_bodies_mutex);
    if (server.large_bodies_free > 0) {
      --server.large_bodies_free;
      place.server = &server;
      co_return true;
    }
    server.large_bodies_waiting.push_back(turn);
  }
  error_code woken;  // the place is handed over by cancelling the wait
  co_await turn->timer.async_wait(asio::redirect_error(asio::use_awaitable, woken));
  std::lock_guard lock(server.large_bodies_mutex);
  if (turn->handed) {
    place.server = &server;
    co_return true;
  }
  std::erase(server.large_bodies_waiting, turn);
  co_return false;
}

// Marks the connection as reading; false when the server is stopping, which ends reads.
bool begin_reading(HttpServer& server, Connection& connection) {
  connection.reading = true;
  // Checked after marking: a shutdown either sees the mark or is seen here.
  return !server.stopping;
}

// Reads the request body after its header, within `limit`. Only an admitted request may
// take a large-body place, which it keeps only while its bytes keep coming.
asio::awaitable<BodyRead> read_body(HttpServer& server, Connection& connection, beast::flat_buffer& buffer,
                                    http::request_parser<http::empty_body>& head, bool expects_continue,
                                    uint64_t limit, bool admitted, LargeBodyPlace& place) {
  if (head.content_length() && *head.content_length() > limit) {
    co_return BodyRead{fail("length limit exceeded"), false, false};
  }
  if (!begin_reading(server, connection)) co_return BodyRead{fail("the server is stopping"), false, true};
  if (admitted && may_be_large(head) && !co_await take_place(server, place)) {
    connection.reading = false;
    co_return BodyRead{fail("no place for a large body"), false, false, true};
  }
  error_code ec;
  const Clock::time_point read_deadline = Clock::now() + server.io_timeout;
  time_limit(connection, server.io_timeout);
  if (expects_continue) {
    http::response<http::empty_body> go_on{http::status::continue_, 11};
    co_await http::async_write(connection.socket, go_on, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return BodyRead{fail(ec.message()), false, true};
  }
  http::request_parser<http::string_body> parser(std::move(head));
  parser.body_limit(limit);
  while (!parser.is_done() && !ec) {
    Clock::time_point give_up = read_deadline;
    if (place.server) give_up = std::min(give_up, Clock::now() + place_time_limit(server));
    connection.deadline = give_up.time_since_epoch().count();
    co_await http::async_read_some(connection.socket, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  }
  no_time_limit(connection);
  connection.reading = false;
  if (ec == http::error::body_limit) co_return BodyRead{fail("length limit exceeded"), false, false};
  if (ec) co_return BodyRead{fail(ec.message()), false, true};
  co_return BodyRead{parser.release().body(), true, false};
}

struct Exchange {
  Answer answer;
  bool keep_alive = false;
  bool unread_input = false;
  bool broken = false;
};

// The handler's inputs that come from the request header: state, peer, header fields,
// query pairs and the decoded path segment; a segment that does not decode is refused.
std::expected<RequestInputs, Answer> header_inputs(const HttpServer& server, const Connection& connection,
                                                    const http::request<http::empty_body>& request,
                                                    const RouteMatch& match) {
  RequestInputs inputs;
  inputs.state = server.router.state;
  inputs.peer = connection.peer;
  for (const auto& field : request) {
    inputs.headers.fields.emplace_back(text(field.name_string()), text(field.value()));
  }
  const std::string_view target(request.target().data(), request.target().size());
  const size_t question = target.find('?');
  inputs.query = decode_query(question == std::string_view::npos ? std::string_view{} : target.substr(question + 1));
  if (!match.segment.empty()) {
    auto segment = decode_path_segment(match.segment);
    if (!segment) return std::unexpected(plain(400, segment.error()));
    inputs.path_segment = std::move(*segment);
  }
  return inputs;
}

struct TakenBody {
  std::optional<Answer> rejection;  // a body too large or not JSON
  BodyRead read;
};

// Reads the body the handler takes into `inputs`.
asio::awaitable<TakenBody> take_body(HttpServer& server, Connection& connection, beast::flat_buffer& buffer,
                                     http::request_parser<http::empty_body>& head, BodyInput kind,
                                     const BodyFraming& framing, bool admitted, RequestInputs& inputs,
                                     LargeBodyPlace& place) {
  TakenBody taken;
  const uint64_t limit = admitted ? request_body_limit : stranger_body_limit;
  taken.read = co_await read_body(server, connection, buffer, head, framing.expects_continue && framing.has_body,
                                  limit, admitted, place);
  if (taken.read.broken) co_return taken;
  if (taken.read.busy) {
    taken.rejection = host_busy();
  } else if (kind == BodyInput::raw) {
    inputs.raw_body = std::move(taken.read.body);
  } else if (!taken.read.body) {
    taken.rejection = body_too_large();
  } else if (auto json = support::parse_json(*taken.read.body); !json) {
    taken.rejection = plain(400, "Failed to parse the request body as JSON: " + json.error());
  } else {
    inputs.json = std::move(*json);
  }
  co_return taken;
}

// The handler's admission check, run on the blocking pool: its refusal, or none.
asio::awaitable<std::optional<Answer>> admission_refusal(HttpServer& server, const Handler& handler,
                                                         const RequestInputs& inputs) {
  std::optional<Answer> refusal;
  Answer checked = co_await run_blocking(server.runtime.blocking_pool, BlockingBody([&]() -> Answer {
                                           refusal = handler.admit(inputs);
                                           return Answer{};
                                         }));
  if (checked.status != 200) co_return checked;  // the check itself failed
  co_return refusal;
}

Answer foreign_origin() {
  return to_answer(api_error(403, "The Private host does not take requests from this origin."));
}

// Prepares the handler and runs its body on the blocking pool.
asio::awaitable<Answer> run_handler(HttpServer& server, const Handler& handler, RequestInputs& inputs) {
  std::optional<BlockingBody> body;
  try {
    auto prepared = handler.prepare(std::move(inputs));
    if (!prepared) co_return std::move(prepared.error());
    body = std::move(*prepared);
  } catch (const std::exception& failure) {
    co_return task_failed(failure.what());
  }
  co_return co_await run_blocking(server.runtime.blocking_pool, std::move(*body));
}

// Everything between a read request header and its answer: preflight, routing, extraction
// and the handler.
asio::awaitable<Exchange> respond(HttpServer& server, Connection& connection, beast::flat_buffer& buffer,
                                  http::request_parser<http::empty_body>& head) {
  // The body read moves the message out of `head`: take what is needed from it first.
  const auto& request = head.get();
  const http::verb method = request.method();
  const bool wants_keep_alive = request.keep_alive();
  std::optional<std::string> origin;
  if (const auto found = request.find(http::field::origin); found != request.end()) {
    origin = text(found->value());
  }
  const BodyFraming framing = framing_of(head);
  bool body_pending = framing.has_body;
  bool body_taken = false;  // the header parser went into a body read
  bool refused = false;     // refused before its body was read: the connection closes
  bool admitted = false;    // let in by the route's admission check
  LargeBodyPlace place;

  Exchange exchange;
  HeaderFields cors;
  if (origin && !is_allowed_origin(*origin, server.port)) {
    // A page of another site, also one that reached this host under a name of its own.
    exchange.answer = foreign_origin();
    refused = true;
  } else if (method == http::verb::options) {
    cors = preflight_headers(origin, server.port);
    exchange.answer = Answer{200, "", "", {}};
  } else {
    cors = cors_headers(origin, server.port);
    const std::string target = text(request.target());
    const std::string path = target.substr(0, target.find('?'));  // the match points into it
    const RouteMatch match = match_route(server.router, method, path);
    if (!match.path) {
      exchange.answer = Answer{404, "", "", {}};
    } else if (!match.handler) {
      exchange.answer = Answer{405, "", "", {{"Allow", match.path->allow}}};
    } else {
      const Handler& handler = *match.handler;
      auto inputs = header_inputs(server, connection, request, match);
      std::optional<Answer> rejection;
      if (!inputs) rejection = std::move(inputs.error());
      if (!rejection && handler.body == BodyInput::json &&
          !is_json_content_type(text(request[http::field::content_type]))) {
        rejection = plain(415, "Expected request with `Content-Type: application/json`");
      }
      if (!rejection && handler.admit) {
        rejection = co_await admission_refusal(server, handler, *inputs);
        refused = rejection.has_value();
        admitted = !refused;
      }
      if (!rejection && handler.body != BodyInput::none) {
        TakenBody body =
            co_await take_body(server, connection, buffer, head, handler.body, framing, admitted, *inputs, place);
        if (body.read.broken) co_return Exchange{{}, false, false, true};
        rejection = std::move(body.rejection);
        body_taken = true;
        body_pending = !body.read.fully_read;
      }
      if (rejection) exchange.answer = std::move(*rejection);
      else exchange.answer = co_await run_handler(server, handler, *inputs);
    }
  }
  // A small body nobody read is discarded, so the connection can go on.
  if (body_pending && !body_taken && !refused && !framing.expects_continue) {
    BodyRead drained = co_await read_body(server, connection, buffer, head, false, stranger_body_limit, false, place);
    if (drained.broken) co_return Exchange{{}, false, false, true};
    body_pending = !drained.fully_read;
  }
  for (auto& field : cors) exchange.answer.headers.push_back(std::move(field));
  exchange.unread_input = body_pending;
  exchange.keep_alive = wants_keep_alive && !body_pending && !refused && !server.stopping;
  co_return exchange;
}

// Coroutines here take objects by reference or from named values: g++ 12 frees a temporary
// passed by value to a coroutine twice.
asio::awaitable<bool> write_answer(HttpServer& server, Connection& connection, Answer& answer, unsigned version,
                                   bool head_only, bool keep_alive) {
  http::response<http::string_body> response;
  response.version(version);
  response.result(static_cast<unsigned>(answer.status));
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  for (const auto& [name, value] : answer.headers) response.insert(name, value);
  response.keep_alive(keep_alive);
  response.body() = std::move(answer.body);
  response.prepare_payload();
  error_code ec;
  time_limit(connection, server.io_timeout);
  // Set before the check: a shutdown either sees this limit and shortens it, or is seen here.
  if (server.stopping) time_limit(connection, std::min<Clock::duration>(server.io_timeout, shutdown_write_limit));
  if (head_only) {
    http::response_serializer<http::string_body> serializer(response);
    co_await http::async_write_header(connection.socket, serializer, asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await http::async_write(connection.socket, response, asio::redirect_error(asio::use_awaitable, ec));
  }
  no_time_limit(connection);
  co_return !ec;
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
    co_await write_answer(server, connection, bad_request, 11, false, false);
    co_return Served{false, true};
  }
  if (has_unsupported_transfer_coding(head)) {
    // Its body cannot be read as sent, and its bytes must never be taken for the next request.
    Answer refusal = plain(400, "Transfer-Encoding must be chunked alone");
    co_await write_answer(server, connection, refusal, head.get().version(), false, false);
    co_return Served{false, true};
  }
  const unsigned version = head.get().version();
  const bool head_only = head.get().method() == http::verb::head;
  Exchange exchange = co_await respond(server, connection, buffer, head);
  if (exchange.broken) co_return Served{};
  const bool written =
      co_await write_answer(server, connection, exchange.answer, version, head_only, exchange.keep_alive);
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
