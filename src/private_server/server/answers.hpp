#pragma once

// The answers the server gives by itself (before or instead of a handler), and writing an
// answer to its connection.

#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "private_server/server/server_state.hpp"

namespace tolvane::private_server {

// A plain-text answer.
Answer plain(int status, std::string body);
// 413: a body over the route's limit.
Answer body_too_large();
// 500: a handler that threw.
Answer task_failed(std::string_view failure);
// 503: no large-body place came free in time.
Answer host_busy();
// 403: a page of another site.
Answer foreign_origin();

// How an answer goes on the wire: the request's HTTP version, only the header for HEAD,
// and whether the connection stays open.
struct AnswerFraming {
  unsigned version = 11;
  bool head_only = false;
  bool keep_alive = false;
};

// Writes the answer within the server's time limit (shortened at shutdown); false when the
// write failed. Coroutines here take objects by reference or from named values: g++ 12
// frees a temporary passed by value to a coroutine twice.
asio::awaitable<bool> write_answer(HttpServer& server, Connection& connection, Answer& answer,
                                   const AnswerFraming& framing);

}  // namespace tolvane::private_server
