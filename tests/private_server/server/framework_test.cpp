/*
 * Pins down how the host treats a request around its handlers: routing, media type, body limit,
 * JSON and query parsing, and the state of the connection afterwards. Small echo handlers, placed
 * on real routes, return what they were given, so a test reads from the answer what the pipeline
 * extracted. Two kinds of error are told apart throughout: a refusal before the handler is plain
 * text or empty, while a handler's own error is a JSON object with an "error" key. One host serves
 * the whole fixture, and tests that care about connection reuse hold a RawClient open across
 * several requests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "private_server/api/records.hpp"
#include "private_server/server/route_table.hpp"
#include "private_server/api/handler_registry.hpp"
#include "private_server/server/test_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using testing::body_request;
using testing::send_once;
using testing::get_request;
using testing::RawClient;
using testing::TestHost;

// Largest request body in bytes. A body of exactly this size is read; one byte more is refused
// with 413 on a JSON route.
constexpr size_t limit = 10'485'760;

// Handlers for routes of the table that show what the pipeline hands them.
HandlerTable echo_handlers() {
  HandlerTable handlers;
  // "none" stands for a missing header. Later tests send a plain GET here and expect "none" as the
  // sign that the connection still carries ordinary requests.
  handlers["list_banks"] = headers_handler([](ApiState, Headers headers) -> HandlerResult {
    return Json{{"deviceId", std::string(headers.get("x-device-id").value_or("none"))}};
  });
  // The helper refuses JSON that is not an object with "A JSON object is required." and adds
  // "source":"user" to the record, so both outcomes can be seen in the answer.
  handlers["create_bank"] = testing::open_to_all(json_handler([](ApiState, Headers, Json body) -> HandlerResult {
    return with_resource_defaults(std::move(body), "id", "user");
  }));
  // The exception must not take the server down: it is answered with 500 and a JSON error that
  // ends in this text.
  handlers["update_bank"] = testing::open_to_all(json_handler([](ApiState, Headers, Json) -> HandlerResult {
    throw std::runtime_error("the body broke");
  }));
  handlers["delete_bank"] = testing::open_to_all(json_handler([](ApiState, Headers, Json body) -> HandlerResult {
    // A value that is not an object also ends up here: for the body [] the answer is "id is
    // required.", which proves that the pipeline hands over any valid JSON.
    auto id = string_field(body, "id");
    if (!id) return std::unexpected(id.error());
    return Json{{"deleted", *id}};
  }));
  handlers["list_vouchers"] = headers_handler([](ApiState, Headers) -> HandlerResult { return Json::array(); });
  // The first function turns the decoded pairs into the handler's argument or fails. On failure
  // the second is not called, and the client gets 400 with the message behind "Failed to
  // deserialize query string: ".
  handlers["list_templates"] = query_handler<QueryPairs>(
      [](const QueryPairs& pairs) -> Result<QueryPairs> {
        for (const auto& [name, value] : pairs) {
          // page=two fails at its first letter, while page=2 finds no such character and passes.
          // An empty value passes too, since there is nothing in it to find.
          if (name == "page" && value.find_first_not_of("0123456789") != std::string::npos) {
            return fail("page: invalid digit found in string");
          }
        }
        return pairs;
      },
      [](ApiState, Headers, QueryPairs pairs) -> HandlerResult {
        Json echoed = Json::array();
        // Each pair becomes an array of two, so bankId=a+b%21&page=2 comes back as [["bankId","a
        // b!"],["page","2"]].
        for (const auto& [name, value] : pairs) echoed.push_back({name, value});
        return echoed;
      });
  // A raw-body handler gets a Result, so a body over the limit reaches it as an error and the
  // handler picks the answer itself: 400 here, where a JSON route gives 413.
  handlers["upload_image"] = testing::open_to_all(raw_body_handler([](ApiState, Headers, Result<std::string> body) -> HandlerResult {
    if (!body) return api_error(400, "Error parsing `multipart/form-data` request");
    return Json{{"bytes", body->size()}};
  }));
  // The segment is returned as the body, which shows the percent-decoding: a%20b.png comes back as
  // "a b.png".
  handlers["get_asset"] = segment_handler([](ApiState, std::string name) {
    return Answer{200, "text/plain", name, {{"Cache-Control", "no-store"}}};
  });
  handlers["set_up_host"] = peer_json_handler([](ApiState, PeerAddress peer, Headers, Json) -> HandlerResult {
    return Json{{"ip", peer.ip}, {"loopback", peer.loopback}};
  });
  return handlers;
}

struct FrameworkAnswers : ::testing::Test {
  static inline std::unique_ptr<TestHost> host;
  static void SetUpTestSuite() { host = std::make_unique<TestHost>(echo_handlers()); }
  static void TearDownTestSuite() { host.reset(); }
  uint16_t port() const { return host->port; }
};

// The object counts as one level, so a depth of 3 gives {"a":[[]]}. The depth must be at least 2:
// with 1 no value would follow the colon and the text would not be JSON.
std::string nested_object(int depth) {
  // {"a": [[...]]} with `depth` levels in all.
  return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST_F(FrameworkAnswers, RejectionsBeforeAnyHandlerAreThePlainFrameworkAnswers) {
  struct Case {
    std::string name;
    std::string request;
    int status;
    std::string body;  // exact, or the prefix when `prefix_only`
    bool prefix_only = false;
  };
  const std::string parse_prefix = "Failed to parse the request body as JSON: ";
  const std::string media_type = "Expected request with `Content-Type: application/json`";
  // The path is matched as sent: /api/app/%62anks would decode to /api/app/banks but still gives
  // 404. A route that is in the table but has no handler here, such as /api/app/payees, looks the
  // same to a client as an unknown path. The media type is checked before the body is parsed, so
  // "{}" sent as text/plain gives 415 although it is valid JSON.
  const std::vector<Case> cases{
      {"unknown path", get_request("/nowhere"), 404, ""},
      {"trailing slash", get_request("/api/app/banks/"), 404, ""},
      {"other letter case", get_request("/API/app/banks"), 404, ""},
      {"extra segment", get_request("/api/app/banks/1"), 404, ""},
      {"encoded path", get_request("/api/app/%62anks"), 404, ""},
      {"route without a handler yet", get_request("/api/app/payees"), 404, ""},
      {"asset route needs a segment", get_request("/assets/"), 404, ""},
      {"asset route takes one segment", get_request("/assets/a/b"), 404, ""},
      {"wrong method", body_request("PATCH", "/api/app/banks", "application/json", "{}"), 405, ""},
      {"text body on a JSON route", body_request("POST", "/api/app/banks", "text/plain", "{}"), 415, media_type},
      {"no content type", body_request("POST", "/api/app/banks", "", "{}"), 415, media_type},
      {"json-like but not application", body_request("POST", "/api/app/banks", "text/json", "{}"), 415, media_type},
      {"empty JSON body", body_request("DELETE", "/api/app/banks", "application/json", ""), 400, parse_prefix, true},
      {"syntax error", body_request("POST", "/api/app/banks", "application/json", "{\"a\":"), 400, parse_prefix, true},
      {"trailing characters", body_request("POST", "/api/app/banks", "application/json", "{} x"), 400, parse_prefix,
       true},
      {"nesting over 128", body_request("POST", "/api/app/banks", "application/json", nested_object(129)), 400,
       parse_prefix, true},
      {"invalid UTF-8 in JSON", body_request("POST", "/api/app/banks", "application/json", "{\"a\":\"\xFF\"}"), 400,
       parse_prefix, true},
      {"query that does not decode", get_request("/api/app/cheque-templates?page=two"), 400,
       "Failed to deserialize query string: page: invalid digit found in string"},
      {"asset name that is not UTF-8", get_request("/assets/%FF.png"), 400,
       "Invalid URL: the path segment is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    const auto answer = send_once(port(), c.request);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    if (c.prefix_only) {
      // What follows the prefix is the parser's own wording, so it is left out of the comparison
      // and only printed on a failure.
      EXPECT_TRUE(answer->body.starts_with(c.body)) << c.name << ": " << answer->body;
    } else {
      EXPECT_EQ(answer->body, c.body) << c.name;
    }
    // The 404 and 405 answers have no text, so there is no content type to hold them to.
    if (!answer->body.empty()) {
      EXPECT_EQ(answer->header("Content-Type"), "text/plain; charset=utf-8") << c.name;
    }
  }
}

TEST_F(FrameworkAnswers, MethodNotAllowedListsTheRegisteredMethods) {
  const auto banks = send_once(port(), body_request("PATCH", "/api/app/banks", "application/json", "{}"));
  // HEAD is listed although no handler is registered for it: it comes along with GET.
  EXPECT_EQ(banks->header("Allow"), "GET,HEAD,POST,PUT,DELETE");
  // list_vouchers is the one handler this table gives the path, so GET and its HEAD make up the
  // whole list.
  const auto vouchers = send_once(port(), body_request("PUT", "/api/app/payment-vouchers", "application/json", "{}"));
  EXPECT_EQ(vouchers->status, 405);
  EXPECT_EQ(vouchers->header("Allow"), "GET,HEAD");
  // /health is not in echo_handlers; the host serves it itself, and the same method check applies.
  const auto health = send_once(port(), body_request("POST", "/health", "application/json", "{}"));
  EXPECT_EQ(health->status, 405);
  EXPECT_EQ(health->header("Allow"), "GET,HEAD");
}

TEST_F(FrameworkAnswers, HandlersReceiveWhatTheirRouteExtracts) {
  struct Case {
    std::string name;
    std::string request;
    int status;
    std::string body;
  };
  // The charset and +json cases expect 400 with the handler's JSON error and not 415: that is the
  // proof that their media types were accepted and the body was parsed. In the query both "+" and
  // "%21" are decoded, giving "a b!".
  const std::vector<Case> cases{
      {"headers as received", get_request("/api/app/banks", "X-Device-Id: mac-ABC\r\n"), 200,
       R"({"deviceId":"mac-ABC"})"},
      {"JSON with charset", body_request("POST", "/api/app/banks", "application/json; charset=utf-8", "[1]"), 400,
       R"({"error":"A JSON object is required."})"},
      {"a +json media type", body_request("POST", "/api/app/banks", "application/vnd.tolvane+json", "\"x\""), 400,
       R"({"error":"A JSON object is required."})"},
      {"valid JSON that is not an object reaches the handler",
       body_request("DELETE", "/api/app/banks", "application/json", "[]"), 400, R"({"error":"id is required."})"},
      {"handler's own field check", body_request("DELETE", "/api/app/banks", "application/json", R"({"id":"b1"})"),
       200, R"({"deleted":"b1"})"},
      {"failed task", body_request("PUT", "/api/app/banks", "application/json", "{}"), 500,
       R"({"error":"Private host task failed: the body broke"})"},
      {"decoded query", get_request("/api/app/cheque-templates?bankId=a+b%21&page=2"), 200,
       R"([["bankId","a b!"],["page","2"]])"},
      {"no query at all", get_request("/api/app/cheque-templates"), 200, "[]"},
      {"percent-decoded asset name", get_request("/assets/a%20b.png"), 200, "a b.png"},
      {"peer address", body_request("POST", "/api/private/activate", "application/json", "{}"), 200,
       R"({"ip":"127.0.0.1","loopback":true})"},
  };
  for (const auto& c : cases) {
    const auto answer = send_once(port(), c.request);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->body, c.body) << c.name;
  }
}

// 128 levels are the most that is accepted; the rejection table above has the other side of the
// boundary with 129.
TEST_F(FrameworkAnswers, DeepButAllowedJsonIsAccepted) {
  const auto answer = send_once(port(), body_request("POST", "/api/app/banks", "application/json", nested_object(128)));
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->header("Content-Type"), "application/json");
  const Json record = Json::parse(answer->body);
  // The request held no source, so finding "user" shows that the body went through the handler and
  // was not just echoed.
  EXPECT_EQ(record.at("source"), "user");
}

TEST_F(FrameworkAnswers, BodyLimitBoundary) {
  // A JSON string of exactly the limit is read and parsed; the handler then refuses it.
  const std::string at_limit = "\"" + std::string(limit - 2, 'a') + "\"";
  const auto read = send_once(port(), body_request("POST", "/api/app/banks", "application/json", at_limit));
  EXPECT_EQ(read->status, 400);
  EXPECT_EQ(read->body, R"({"error":"A JSON object is required."})");

  // A space after a JSON value is allowed, so the length is the only thing that can be wrong with
  // this body.
  const std::string over = at_limit + " ";
  const auto refused = send_once(port(), body_request("POST", "/api/app/banks", "application/json", over));
  EXPECT_EQ(refused->status, 413);
  EXPECT_EQ(refused->body, "Failed to buffer the request body: length limit exceeded");

  // Raw-body routes get the whole body, or the limit failure to answer in their own way.
  const auto raw = send_once(port(), body_request("POST", "/api/app/uploads/image", "multipart/form-data; boundary=x",
                                                 std::string(limit, 'b')));
  EXPECT_EQ(raw->body, R"({"bytes":10485760})");
  const auto raw_over = send_once(port(), body_request("POST", "/api/app/uploads/image",
                                                      "multipart/form-data; boundary=x", std::string(limit + 1, 'b')));
  // The same excess that gave 413 above gives the handler's own 400 here.
  EXPECT_EQ(raw_over->status, 400);
  EXPECT_EQ(raw_over->body, R"({"error":"Error parsing `multipart/form-data` request"})");
}

TEST_F(FrameworkAnswers, ChunkedBodiesCountAgainstTheLimitToo) {
  const auto chunked = [](const std::string& body) {
    std::ostringstream hex;
    // A chunk's size is written in hex: the 11 bytes of {"id":"c1"} are announced as "b". The
    // whole body goes out as one chunk, and the chunk of size 0 ends it.
    hex << std::hex << body.size();
    return "POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           hex.str() + "\r\n" + body + "\r\n0\r\n\r\n";
  };
  const auto small = send_once(port(), chunked(R"({"id":"c1"})"));
  EXPECT_EQ(Json::parse(small->body).at("id"), "c1");
  // No Content-Length announces this body's size; the excess shows only in the chunked framing
  // itself.
  const auto over = send_once(port(), chunked(std::string(limit + 1, ' ')));
  EXPECT_EQ(over->status, 413);
}

TEST_F(FrameworkAnswers, HeadAnswersLikeGetWithoutABody) {
  RawClient client(port());
  client.send(get_request("/health"));
  const auto got = client.read_answer();
  client.send("HEAD /health HTTP/1.1\r\nHost: x\r\n\r\n");
  // An answer to HEAD carries the Content-Length that GET would have but no body, so it has to be
  // read with true; waiting for the announced bytes would never end.
  const auto head = client.read_answer(true);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Length"), std::to_string(got->body.size()));
  EXPECT_EQ(head->header("Content-Type"), "application/json");
  // Nothing of a body follows: the next answer on the connection starts cleanly.
  client.send("HEAD /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client.read_answer(true)->status, 404);
  client.send("HEAD /api/app/banks HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client.read_answer(true)->status, 200);
  // Stray body bytes from one of the HEAD answers would come out here in front of the real answer
  // and spoil the comparison.
  client.send(get_request("/api/app/banks"));
  EXPECT_EQ(client.read_answer()->body, R"({"deviceId":"none"})");
}

TEST_F(FrameworkAnswers, RefusedBodiesLeaveTheConnectionUsable) {
  RawClient client(port());
  // Each request is turned down at a different stage: media type, path, method, JSON syntax and
  // query. Each carries a body that the host must take off the connection even though no handler
  // wants it, or the next request would be read starting from those bytes.
  const std::vector<std::string> refused{
      body_request("POST", "/api/app/banks", "text/plain", R"({"id":"x"})"),
      body_request("POST", "/nowhere", "application/json", R"({"id":"x"})"),
      body_request("PATCH", "/api/app/banks", "application/json", R"({"id":"x"})"),
      body_request("POST", "/api/app/banks", "application/json", "{oops"),
      body_request("GET", "/api/app/cheque-templates?page=x", "application/json", "{}"),
  };
  for (const auto& request : refused) {
    client.send(request);
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer.has_value()) << request;
    // An absent Connection header passes as well, since HTTP/1.1 keeps a connection open unless
    // told otherwise.
    EXPECT_NE(answer->header("Connection"), "close") << request;
    client.send(get_request("/api/app/banks"));
    const auto next = client.read_answer();
    ASSERT_TRUE(next.has_value()) << request;
    EXPECT_EQ(next->body, R"({"deviceId":"none"})") << request;
  }
}

TEST_F(FrameworkAnswers, OversizedBodyIsAnsweredThenTheConnectionCloses) {
  RawClient client(port());
  // The header announces too much; the client has begun sending it.
  client.send("POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(limit + 1) + "\r\n\r\n" + std::string(65536, ' '));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 413);
  // Only 65,536 of the announced 10,485,761 bytes were sent. The host answers without the rest,
  // and as later bytes could not be told from a new request, the connection has to close.
  EXPECT_EQ(answer->header("Connection"), "close");
  EXPECT_TRUE(client.closed_by_server());
}

TEST_F(FrameworkAnswers, ExpectContinueAndPipelining) {
  RawClient client(port());
  client.send("POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
              "Expect: 100-continue\r\n\r\n");
  // The interim answer is read byte by byte and only up to its blank line, so nothing of the final
  // answer is taken away from read_answer.
  std::string interim;
  while (interim.find("\r\n\r\n") == std::string::npos) {
    char byte;
    ASSERT_EQ(::recv(client.fd, &byte, 1, 0), 1);
    interim += byte;
  }
  EXPECT_TRUE(interim.starts_with("HTTP/1.1 100 Continue")) << interim;
  // This is the announced 11 bytes exactly; they are sent only after the host has asked for them.
  client.send(R"({"id":"e1"})");
  EXPECT_EQ(Json::parse(client.read_answer()->body).at("id"), "e1");

  // Three requests leave in one send. The answers must come back in the same order, and the 404 in
  // the middle must not disturb the one after it.
  client.send(get_request("/api/app/banks", "X-Device-Id: one\r\n") + get_request("/nowhere") +
              get_request("/api/app/banks", "X-Device-Id: two\r\n"));
  EXPECT_EQ(client.read_answer()->body, R"({"deviceId":"one"})");
  EXPECT_EQ(client.read_answer()->status, 404);
  EXPECT_EQ(client.read_answer()->body, R"({"deviceId":"two"})");
}

TEST_F(FrameworkAnswers, MalformedRequestsAreRefused) {
  const auto answer = send_once(port(), "NONSENSE\r\n\r\n");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 400);
  // The server stays up.
  EXPECT_EQ(send_once(port(), get_request("/api/app/banks"))->status, 200);
}

TEST_F(FrameworkAnswers, TransferCodingsOtherThanChunkedAreRefusedAndTheConnectionCloses) {
  // The bytes after the header must never be read as a request of their own.
  const std::string smuggled = get_request("/api/app/banks", "X-Device-Id: smuggled\r\n");
  // A coding other than chunked alone is refused too: the host decodes none, and reading
  // "gzip, chunked" as plain would hand the handler compressed bytes.
  for (const std::string coding : {"gzip", "chunked, gzip", "identity", "gzip, chunked", "chunked, chunked"}) {
    // Each coding needs its own connection, because the host closes it after the refusal.
    RawClient client(port());
    client.send("POST /api/app/banks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                "Transfer-Encoding: " + coding + "\r\n\r\n" + smuggled);
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer.has_value()) << coding;
    EXPECT_EQ(answer->status, 400) << coding;
    EXPECT_EQ(answer->header("Connection"), "close") << coding;
    EXPECT_TRUE(client.closed_by_server()) << coding << ": " << client.pending;
  }
}

TEST(RouteRegistry, EveryRegisteredHandlerNamesARoute) {
  // This looks at the real handlers, not the echo ones, and in one direction only: a handler under
  // a misspelt name would match no route and could never be reached, while a route without a
  // handler is allowed and gives 404.
  for (const auto& [name, handler] : registered_handlers()) {
    bool found = false;
    for (const auto& route : route_table()) {
      for (const auto& method : route.methods) found = found || method.handler == name;
    }
    EXPECT_TRUE(found) << name << " is not in the route table";
    EXPECT_TRUE(static_cast<bool>(handler.prepare)) << name;
  }
}

}  // namespace
}  // namespace tolvane::private_server
