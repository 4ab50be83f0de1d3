#pragma once

// Reading request bodies. Bodies above 1 MiB (and chunked ones, whose size is unknown) take
// one of a few places while they are read, parsed and handled; only callers a route's
// admission check let in get places, everyone else is held to small bodies.

#include <cstdint>
#include <string>

#include "private_server/server/server_state.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

struct BodyRead {
  Result<std::string> body = {};
  bool fully_read = false;  // false: request bytes remain unread on the connection
  bool broken = false;      // the connection cannot carry another request
  bool busy = false;        // no large-body place came free in time
};

// One of the places for a large body, held from its read until the request is answered.
// Returns the memory freed requests left in the allocator to the system.
void give_freed_memory_back();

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
    give_freed_memory_back();
  }
};

// Waits for a place, within its time limit; the place passes to `place`. False when the
// wait ran out.
asio::awaitable<bool> take_place(HttpServer& server, LargeBodyPlace& place);

// Marks the connection as reading; false when the server is stopping, which ends reads.
bool begin_reading(HttpServer& server, Connection& connection);

// Reads the request body after its header, within `limit`. Only an admitted request may
// take a large-body place, which it keeps only while its bytes keep coming.
asio::awaitable<BodyRead> read_body(HttpServer& server, Connection& connection, beast::flat_buffer& buffer,
                                    http::request_parser<http::empty_body>& head, bool expects_continue,
                                    uint64_t limit, bool admitted, LargeBodyPlace& place);

}  // namespace tolvane::private_server
