// The handler wrappers: extract a request's inputs and run its body on the blocking pool.
#include "private_server/api/handler.hpp"

#include <arpa/inet.h>

#include <array>
#include <cstring>

#include "support/text.hpp"

namespace tolvane::private_server {

// Turns the outcome of a route's function into an HTTP answer and wraps such functions as
// Handlers. A wrapper names the body the server has to read, and its prepare step moves the needed
// request inputs into a BlockingBody. When that body runs, it calls the function and, except in
// segment_handler, passes the result to to_answer. The wrappers defined here leave admit unset and
// their prepare step never rejects a request; query_handler in the header does, through
// query_rejection.
std::unexpected<ApiError> api_error(int status, std::string message) {
  return std::unexpected(ApiError{status, support::Json{{"error", std::move(message)}}});
}

std::unexpected<ApiError> api_error_with_code(int status, std::string message, std::string code) {
  return std::unexpected(ApiError{status, support::Json{{"code", std::move(code)}, {"error", std::move(message)}}});
}

Answer to_answer(const HandlerResult& result) {
  if (result) return Answer{200, "application/json", support::to_compact_json(*result), {}};
  return Answer{result.error().status, "application/json", support::to_compact_json(result.error().body), {}};
}

// A bare error converts equally well to HandlerResult and TextResult, so without this overload
// such a call would be ambiguous. The explicit HandlerResult picks the first overload; passing the
// error on as it is would call this one again without end.
Answer to_answer(const std::unexpected<ApiError>& error) { return to_answer(HandlerResult(error)); }

// Takes the result as an rvalue so that the finished text, possibly a long list, is moved into the
// answer and not copied or serialized again.
Answer to_answer(TextResult&& result) {
  if (result) return Answer{200, "application/json", std::move(result->text), {}};
  return Answer{result.error().status, "application/json", support::to_compact_json(result.error().body), {}};
}

bool is_local_machine_peer(std::string_view peer_ip) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(peer_ip);
  // Sixteen bytes hold either family; an IPv4 address fills only the first four.
  std::array<uint8_t, 16> address{};
  if (inet_pton(AF_INET, text.c_str(), address.data()) == 1) return address[0] == 127;
  // Text that is no address in either family, the empty string included, counts as not local.
  if (inet_pton(AF_INET6, text.c_str(), address.data()) != 1) return false;
  static constexpr std::array<uint8_t, 16> ipv6_loopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr std::array<uint8_t, 12> ipv4_mapped_prefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (address == ipv6_loopback) return true;
  return std::memcmp(address.data(), ipv4_mapped_prefix.data(), ipv4_mapped_prefix.size()) == 0 && address[12] == 127;
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
  for (const auto& [field, value] : fields) {
    // The returned view points into this object's fields, so it must not outlive them.
    if (support::ascii_iequals(field, name)) return value;
  }
  return std::nullopt;
}

Answer query_rejection(std::string_view decoder_message) {
  return Answer{400, "text/plain; charset=utf-8",
                "Failed to deserialize query string: " + std::string(decoder_message), {}};
}

namespace {

// Shared by both headers_handler overloads; Outcome selects the to_answer overload that fits the
// result.
template <class Outcome>
Handler headers_handler_of(std::function<Outcome(ApiState, Headers)> body) {
  return Handler{BodyInput::none, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   // The function is copied, since the Handler serves many requests, while the
                   // inputs belong to this request and are moved. The lambda is mutable so that it
                   // can move them on into the call, which means a BlockingBody is good for one
                   // run.
                   return BlockingBody([body, state = std::move(in.state), headers = std::move(in.headers)]() mutable {
                     return to_answer(body(std::move(state), std::move(headers)));
                   });
                 }};
}

}  // namespace

Handler headers_handler(std::function<HandlerResult(ApiState, Headers)> body) {
  return headers_handler_of(std::move(body));
}

Handler headers_handler(std::function<TextResult(ApiState, Headers)> body) {
  return headers_handler_of(std::move(body));
}

Handler json_handler(std::function<HandlerResult(ApiState, Headers, support::Json)> body) {
  return Handler{BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   return BlockingBody([body, state = std::move(in.state), headers = std::move(in.headers),
                                        json = std::move(in.json)]() mutable {
                     return to_answer(body(std::move(state), std::move(headers), std::move(json)));
                   });
                 }};
}

Handler json_only_handler(std::function<HandlerResult(ApiState, support::Json)> body) {
  return Handler{BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   // The function gets neither headers nor peer, so a check of the caller has to
                   // happen before it, for example in admit.
                   return BlockingBody([body, state = std::move(in.state), json = std::move(in.json)]() mutable {
                     return to_answer(body(std::move(state), std::move(json)));
                   });
                 }};
}

Handler peer_json_handler(std::function<HandlerResult(ApiState, PeerAddress, Headers, support::Json)> body) {
  return Handler{BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   return BlockingBody([body, state = std::move(in.state), peer = std::move(in.peer),
                                        headers = std::move(in.headers), json = std::move(in.json)]() mutable {
                     return to_answer(body(std::move(state), std::move(peer), std::move(headers), std::move(json)));
                   });
                 }};
}

// A failed read still reaches the function as the error in its Result, so the function must test
// it before using the bytes.
Handler raw_body_handler(std::function<HandlerResult(ApiState, Headers, Result<std::string>)> body) {
  return Handler{BodyInput::raw, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   return BlockingBody([body, state = std::move(in.state), headers = std::move(in.headers),
                                        raw = std::move(in.raw_body)]() mutable {
                     return to_answer(body(std::move(state), std::move(headers), std::move(raw)));
                   });
                 }};
}

Handler segment_handler(std::function<Answer(ApiState, std::string)> body) {
  return Handler{BodyInput::none, [body = std::move(body)](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   return BlockingBody([body, state = std::move(in.state), segment = std::move(in.path_segment)]() mutable {
                     // The function builds the whole Answer itself, so no to_answer step sets a
                     // status or content type.
                     return body(std::move(state), std::move(segment));
                   });
                 }};
}

}  // namespace tolvane::private_server
