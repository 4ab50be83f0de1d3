// Request heads and body framing, read as the server reads them: the header with no body
// limit, then the route's checks (framing, content type, query string) and, for a framed
// body, the body itself within the body limit.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <limits>
#include <string_view>

#include "private_server/server/query_string.hpp"
#include "private_server/server/request_head.hpp"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvane::private_server;
  boost::asio::const_buffer input(data, size);
  RequestHead head;
  head.body_limit(std::numeric_limits<std::uint64_t>::max());
  boost::beast::error_code ec;
  const size_t used = head.put(input, ec);
  if (ec || !head.is_header_done()) return 0;
  const auto& request = head.get();
  const BodyFraming framing = framing_of(head);
  const bool over_limit = head.content_length() && *head.content_length() > request_body_limit;
  const auto content_type = request[http::field::content_type];
  (void)is_json_content_type(std::string_view(content_type.data(), content_type.size()));
  const std::string_view target(request.target().data(), request.target().size());
  const size_t question = target.find('?');
  if (question != std::string_view::npos) (void)decode_query(target.substr(question + 1));
  if (!framing.has_body || over_limit || has_unsupported_transfer_coding(head)) return 0;
  http::request_parser<http::string_body> body(std::move(head));
  body.body_limit(request_body_limit);
  boost::asio::const_buffer rest(data + used, size - used);
  while (rest.size() > 0 && !body.is_done()) {
    const size_t taken = body.put(rest, ec);
    if (ec && ec != http::error::need_more) break;
    if (taken == 0) break;
    rest += taken;
  }
  return 0;
}
