// Which origins may call the host, and the CORS headers of answers and preflights.
#include "private_server/server/cors.hpp"

#include <array>

#include "support/app_scheme.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

const std::string vary_value = "origin, access-control-request-method, access-control-request-headers";

}  // namespace

bool is_allowed_origin(std::string_view origin, uint16_t port) {
  if (!support::is_header_text(origin)) return false;
  const std::string scheme(support::app_scheme);
  const std::array<std::string, 4> allowed{
      scheme + "://localhost",
      "http://" + scheme + ".localhost",
      "https://" + scheme + ".localhost",
      "http://127.0.0.1:" + std::to_string(port),
  };
  for (const auto& candidate : allowed) {
    if (origin == candidate) return true;
  }
  return false;
}

HeaderFields cors_headers(std::optional<std::string_view> origin, uint16_t port) {
  HeaderFields headers;
  if (origin && is_allowed_origin(*origin, port)) {
    headers.emplace_back("Access-Control-Allow-Origin", std::string(*origin));
  }
  headers.emplace_back("Vary", vary_value);
  return headers;
}

HeaderFields preflight_headers(std::optional<std::string_view> origin, uint16_t port) {
  HeaderFields headers = cors_headers(origin, port);
  headers.emplace_back("Access-Control-Allow-Methods", "GET,POST,PUT,DELETE,OPTIONS");
  headers.emplace_back("Access-Control-Allow-Headers", "content-type,x-device-id");
  // The answer never changes, so the browser may keep it: without this it asks again before
  // every request to a page it has not asked about in the last 5 s (each page of a list is
  // its own URL). 600 s is the most WebKit keeps; Chromium keeps up to 7,200.
  headers.emplace_back("Access-Control-Max-Age", "600");
  return headers;
}

}  // namespace tolvane::private_server
