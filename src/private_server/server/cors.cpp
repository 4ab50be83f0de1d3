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
  return headers;
}

}  // namespace tolvane::private_server
