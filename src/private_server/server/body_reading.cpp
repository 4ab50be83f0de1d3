// Reading request bodies: the few places for large bodies that admitted callers wait for,
// and the read of a body within its limit and time.
#include "private_server/server/body_reading.hpp"

#include <malloc.h>

#include <algorithm>
#include <mutex>

namespace tolvane::private_server {

// How long an admitted request waits for a place, and how long a body holding one may go
// without a byte before it loses it.
namespace {

Clock::duration place_time_limit(const HttpServer& server) { return server.io_timeout / 3; }

bool may_be_large(const http::request_parser<http::empty_body>& head) {
  return head.chunked() || head.content_length().value_or(0) > large_body_size;
}

}  // namespace

// The first trim may set glibc's allocator up (it is not yet when another allocator, a
// sanitizer's, serves malloc), and two first trims at once race into a crash: the first
// is made once, alone.
void give_freed_memory_back() {
  static std::once_flag first;
  bool trimmed = false;
  std::call_once(first, [&] {
    ::malloc_trim(0);
    trimmed = true;
  });
  if (!trimmed) ::malloc_trim(0);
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
    co_return BodyRead{.body = fail("length limit exceeded")};
  }
  if (!begin_reading(server, connection)) co_return BodyRead{.body = fail("the server is stopping"), .broken = true};
  if (admitted && may_be_large(head) && !co_await take_place(server, place)) {
    connection.reading = false;
    co_return BodyRead{.body = fail("no place for a large body"), .busy = true};
  }
  error_code ec;
  const Clock::time_point read_deadline = Clock::now() + server.io_timeout;
  time_limit(connection, server.io_timeout);
  if (expects_continue) {
    http::response<http::empty_body> go_on{http::status::continue_, 11};
    co_await http::async_write(connection.socket, go_on, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return BodyRead{.body = fail(ec.message()), .broken = true};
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
  if (ec == http::error::body_limit) co_return BodyRead{.body = fail("length limit exceeded")};
  if (ec) co_return BodyRead{.body = fail(ec.message()), .broken = true};
  co_return BodyRead{.body = parser.release().body(), .fully_read = true};
}

}  // namespace tolvane::private_server
