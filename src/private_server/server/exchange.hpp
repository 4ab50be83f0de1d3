#pragma once

// One request's exchange after its header has been read: from preflight and routing to the
// handler's answer.

#include "private_server/api/handler.hpp"
#include "private_server/server/request_head.hpp"
#include "private_server/server/server_state.hpp"

namespace tolvane::private_server {

// What answering one request leaves for its connection.
struct Exchange {
  Answer answer = {};
  bool keep_alive = false;
  bool unread_input = false;
  bool broken = false;
};

// Everything between a read request header and its answer: preflight, routing, extraction
// and the handler.
asio::awaitable<Exchange> respond(HttpServer& server, Connection& connection, beast::flat_buffer& buffer,
                                  http::request_parser<http::empty_body>& head);

}  // namespace tolvane::private_server
