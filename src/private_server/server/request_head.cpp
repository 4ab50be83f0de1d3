// Reads a request header's body framing and content type before routing.
#include "private_server/server/request_head.hpp"

#include <iterator>
#include <string>

#include "support/text.hpp"

namespace tolvane::private_server {

namespace http = boost::beast::http;

// Answers questions about a parsed header without reading the body: whether one follows, whether
// its transfer coding can be decoded and whether a media type is JSON. An absent or zero length
// counts as no body unless the message is chunked.
BodyFraming framing_of(const RequestHead& head) {
  const auto& request = head.get();
  const auto expect = request[http::field::expect];
  return BodyFraming{support::ascii_iequals(std::string_view(expect.data(), expect.size()), "100-continue"),
                     head.chunked() || head.content_length().value_or(0) > 0};
}

bool has_unsupported_transfer_coding(const RequestHead& head) {
  const auto [first, last] = head.get().equal_range(http::field::transfer_encoding);
  if (first == last) return false;
  // A second Transfer-Encoding field is refused whatever it holds, even a repeated "chunked".
  if (std::next(first) != last) return true;
  std::string_view coding(first->value().data(), first->value().size());
  while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
  while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
  // A list such as "gzip, chunked" fails the text comparison; the parser must also have taken the
  // message as chunked.
  return !support::ascii_iequals(coding, "chunked") || !head.chunked();
}

bool is_json_content_type(std::string_view value) {
  // Without a ';' find gives npos, and substr then keeps the whole value.
  std::string mime(value.substr(0, value.find(';')));
  while (!mime.empty() && (mime.back() == ' ' || mime.back() == '\t')) mime.pop_back();
  while (!mime.empty() && (mime.front() == ' ' || mime.front() == '\t')) mime.erase(mime.begin());
  const std::string lowered = support::ascii_lower(mime);
  const std::string_view text = lowered;
  if (!text.starts_with("application/")) return false;
  const std::string_view subtype = text.substr(std::string_view("application/").size());
  // The size test refuses a bare "+json", which has nothing before the suffix; "problem+json"
  // passes.
  return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

}  // namespace tolvane::private_server
