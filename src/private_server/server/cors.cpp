#include "private_server/server/cors.hpp"

#include <array>

namespace tolvane::private_server {

namespace {

bool visible_ascii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) return false;
  }
  return true;
}

const std::string vary_value = "origin, access-control-request-method, access-control-request-headers";

}  // namespace

bool is_allowed_origin(std::string_view origin, uint16_t port) {
  if (!visible_ascii(origin)) return false;
  const std::string scheme(app_scheme);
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
