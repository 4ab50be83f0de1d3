// One request's exchange after its header: preflight, routing, the handler's inputs, its
// admission check and body, and the handler's run on the blocking pool.
#include "private_server/server/exchange.hpp"

#include <optional>

#include "private_server/server/answers.hpp"
#include "private_server/server/body_reading.hpp"
#include "private_server/server/cors.hpp"
#include "private_server/server/query_string.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

namespace {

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

}  // namespace

// g++ 12 wrongly warns at the end of this coroutine that asio's frame is freed by a delete
// that does not match its allocation; the frame's own operator new and delete are a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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
        if (body.read.broken) co_return Exchange{.broken = true};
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
    if (drained.broken) co_return Exchange{.broken = true};
    body_pending = !drained.fully_read;
  }
  for (auto& field : cors) exchange.answer.headers.push_back(std::move(field));
  exchange.unread_input = body_pending;
  exchange.keep_alive = wants_keep_alive && !body_pending && !refused && !server.stopping;
  co_return exchange;
}
#pragma GCC diagnostic pop

}  // namespace tolvane::private_server
