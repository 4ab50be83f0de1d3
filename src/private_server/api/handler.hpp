#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "private_server/api/access_state.hpp"
#include "private_server/database/database.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// What every handler receives; built once per server start, copied per request (cheap).
struct ApiState {
  Database database;
  std::filesystem::path assets_folder;
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<AccessState> access = std::make_shared<AccessState>();
};

// An HTTP answer as it goes on the wire. An empty content type sends no Content-Type.
struct Answer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// An HTTP status with the JSON object {"error": ...} or {"code": ..., "error": ...}.
struct ApiError {
  int status = 500;
  support::Json body;
};

template <class T>
using ApiResult = std::expected<T, ApiError>;
// A JSON value answered with 200, or an API error.
using HandlerResult = ApiResult<support::Json>;
// The same with the value already written as compact JSON text (lists built from stored texts).
struct JsonText {
  std::string text;
};
using TextResult = ApiResult<JsonText>;

std::unexpected<ApiError> api_error(int status, std::string message);
std::unexpected<ApiError> api_error_with_code(int status, std::string message, std::string code);

// 200 with the compact JSON value, or the error's status with its JSON object.
Answer to_answer(const HandlerResult& result);
Answer to_answer(TextResult&& result);
Answer to_answer(const std::unexpected<ApiError>& error);

// A copy of the request's header fields in arrival order.
struct Headers {
  std::vector<std::pair<std::string, std::string>> fields;
  // The first field of that name (names compare case-insensitively), value as received.
  std::optional<std::string_view> get(std::string_view name) const;
};

// Whether a connection's peer address (as text) is this machine: IPv4 127.0.0.0/8, IPv6
// ::1, or an IPv4 loopback address carried in IPv6 as ::ffff:127.x.x.x.
bool is_local_machine_peer(std::string_view peer_ip);

// The connection's remote end.
struct PeerAddress {
  std::string ip;  // "127.0.0.1", "::1", ...
  uint16_t port = 0;
  bool loopback = false;  // is_local_machine_peer(ip)
};

// The decoded query string: pairs in order, '+' read as space, percent escapes decoded.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Everything the server extracted for one request before its handler runs.
struct RequestInputs {
  ApiState state;
  PeerAddress peer;
  Headers headers;
  QueryPairs query;
  support::Json json;              // routes that read a JSON body
  Result<std::string> raw_body;    // routes that read raw bytes; error "length limit exceeded"
  std::string path_segment;        // the {file_name} of "/assets/{file_name}", percent-decoded
};

// The synchronous part of a handler; runs on the blocking pool. If it throws, the request
// answers 500 "Private host task failed: " followed by the failure's text.
using BlockingBody = std::move_only_function<Answer()>;

enum class BodyInput { none, json, raw };

// A route's handler: which body the server reads for it, and the asynchronous step that
// turns the extracted inputs into either an immediate answer (a rejection such as a query
// string that does not decode) or the body to run on the blocking pool.
//
// `admit`, when set, decides from the header alone (the caller, the addressing) whether the
// request may go on; it runs on the blocking pool before any body is read. A refusal is
// answered without "100 Continue" and closes the connection, so a refused caller never
// makes the host read, hold or parse its body.
struct Handler {
  BodyInput body = BodyInput::none;
  std::function<std::expected<BlockingBody, Answer>(RequestInputs&&)> prepare;
  std::function<std::optional<Answer>(const RequestInputs&)> admit = {};  // empty: every caller goes on
};

// Handlers by the name the route table gives them ("list_banks", "create_bank", ...).
using HandlerTable = std::map<std::string, Handler, std::less<>>;

// The framework's plain-text 400 for a query string that does not decode.
Answer query_rejection(std::string_view decoder_message);

// The usual wrapper shapes: each extracts its inputs and runs the body through the pipeline.
Handler headers_handler(std::function<HandlerResult(ApiState, Headers)> body);
Handler headers_handler(std::function<TextResult(ApiState, Headers)> body);
Handler json_handler(std::function<HandlerResult(ApiState, Headers, support::Json)> body);
Handler json_only_handler(std::function<HandlerResult(ApiState, support::Json)> body);
Handler peer_json_handler(std::function<HandlerResult(ApiState, PeerAddress, Headers, support::Json)> body);
Handler raw_body_handler(std::function<HandlerResult(ApiState, Headers, Result<std::string>)> body);
// Answers outside the JSON conventions (file bytes, bare statuses).
Handler segment_handler(std::function<Answer(ApiState, std::string)> body);

// `decode` turns the query pairs into the handler's query record or an error text; a
// failure answers 400 before the body runs.
template <class Query, class Outcome = HandlerResult>
Handler query_handler(std::function<Result<Query>(const QueryPairs&)> decode,
                      std::type_identity_t<std::function<Outcome(ApiState, Headers, Query)>> body) {
  return Handler{BodyInput::none,
                 [decode = std::move(decode), body = std::move(body)](
                     RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   auto query = decode(in.query);
                   if (!query) return std::unexpected(query_rejection(query.error()));
                   return BlockingBody([body, state = std::move(in.state), headers = std::move(in.headers),
                                        query = std::move(*query)]() mutable {
                     return to_answer(body(std::move(state), std::move(headers), std::move(query)));
                   });
                 }};
}

}  // namespace tolvane::private_server
