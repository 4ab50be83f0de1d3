#pragma once

// What the server reads from a request header before it routes the request: how the body
// is framed and whether its content type is JSON.

#include <boost/beast/http.hpp>
#include <cstdint>
#include <string_view>

namespace tolvane::private_server {

// Largest request body any route reads.
inline constexpr uint64_t request_body_limit = 10'485'760;

using RequestHead = boost::beast::http::request_parser<boost::beast::http::empty_body>;

// What the request header says about the body that follows it.
struct BodyFraming {
  bool expects_continue = false;
  bool has_body = false;
};
BodyFraming framing_of(const RequestHead& head);

// A Transfer-Encoding other than chunked alone: the host decodes no other coding, and
// without chunked last the body's end is unknown.
bool has_unsupported_transfer_coding(const RequestHead& head);

// application/json or another application type with the +json suffix, parameters ignored.
bool is_json_content_type(std::string_view value);

}  // namespace tolvane::private_server
