// The answers the server gives by itself, and writing an answer to its connection.
#include "private_server/server/answers.hpp"

#include <algorithm>

namespace tolvane::private_server {

// Builds the fixed answers and sends an answer over a connection. The refusals are API errors
// turned into answers, except the one for an oversized body, which is plain text made here.
// write_answer turns an Answer into an HTTP response and sends it under a time limit that is
// lifted afterwards.
Answer plain(int status, std::string body) { return Answer{status, "text/plain; charset=utf-8", std::move(body), {}}; }

Answer body_too_large() { return plain(413, "Failed to buffer the request body: length limit exceeded"); }

Answer task_failed(std::string_view failure) {
  return to_answer(api_error(500, "Private host task failed: " + std::string(failure)));
}

Answer host_busy() {
  return to_answer(api_error(503, "The Private host is busy receiving other large requests. Try again in a moment."));
}

Answer foreign_origin() {
  return to_answer(api_error(403, "The Private host does not take requests from this origin."));
}

asio::awaitable<bool> write_answer(HttpServer& server, Connection& connection, Answer& answer,
                                   const AnswerFraming& framing) {
  http::response<http::string_body> response;
  response.version(framing.version);
  response.result(static_cast<unsigned>(answer.status));
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  for (const auto& [name, value] : answer.headers) response.insert(name, value);
  response.keep_alive(framing.keep_alive);
  // Moves the body out, so an answer can be written only once.
  response.body() = std::move(answer.body);
  // Sets the length from the body, so it must follow the move; a HEAD answer thus still states the
  // length of the body it leaves out.
  response.prepare_payload();
  error_code ec;
  time_limit(connection, server.io_timeout);
  // Set before the check: a shutdown either sees this limit and shortens it, or is seen here.
  if (server.stopping) time_limit(connection, std::min<Clock::duration>(server.io_timeout, shutdown_write_limit));
  if (framing.head_only) {
    http::response_serializer<http::string_body> serializer(response);
    co_await http::async_write_header(connection.socket, serializer, asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await http::async_write(connection.socket, response, asio::redirect_error(asio::use_awaitable, ec));
  }
  // Lifted after a failed write too, so the limit does not run on into whatever the connection
  // does next.
  no_time_limit(connection);
  co_return !ec;
}

}  // namespace tolvane::private_server
