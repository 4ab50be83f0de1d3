// Matches a request's method and path to its handler.
#include "private_server/server/router.hpp"

#include <optional>

#include "private_server/server/health.hpp"
#include "private_server/server/route_table.hpp"

namespace tolvane::private_server {

namespace {

using boost::beast::http::verb;

// Turns the static route table into a router holding the handlers found, then matches requests
// against it in table order. The marker must be spelt as in the table, because its length is what
// gets cut off to find the fixed prefix.
constexpr std::string_view segment_marker = "{file_name}";

std::string allow_value(const Router::Path& path) {
  std::string allow;
  for (const auto& [method, handler] : path.methods) {
    if (!allow.empty()) allow += ',';
    allow += std::string(boost::beast::http::to_string(method));
    // HEAD is served by the GET handler, so it is listed wherever GET is.
    if (method == verb::get) allow += ",HEAD";
  }
  return allow;
}

// The raw segment when `raw_path` fits a pattern ending in "{file_name}": one non-empty
// segment after the fixed prefix.
std::optional<std::string_view> match_segment(std::string_view pattern, std::string_view raw_path) {
  const std::string_view prefix = pattern.substr(0, pattern.size() - segment_marker.size());
  if (!raw_path.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = raw_path.substr(prefix.size());
  // "/assets/a.png" yields "a.png"; "/assets/" and "/assets/a/b" do not match.
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  return rest;
}

}  // namespace

Router build_router(ApiState state, const HandlerTable& handlers) {
  // Works on a copy, so the built-in health handler replaces any entry of that name without
  // changing the caller's table.
  HandlerTable served = handlers;
  served["health"] = health_handler();
  Router router{{}, std::move(state)};
  for (const RouteEntry& route : route_table()) {
    Router::Path path{std::string(route.path), {}, {}};
    for (const RouteMethod& method : route.methods) {
      const auto handler = served.find(method.handler);
      if (handler != served.end()) path.methods.emplace_back(method.method, handler->second);
    }
    // A path left with no handler is dropped and matches like an unknown one.
    if (path.methods.empty()) continue;
    path.allow = allow_value(path);
    router.paths.push_back(std::move(path));
  }
  return router;
}

RouteMatch match_route(const Router& router, verb method, std::string_view raw_path) {
  const verb wanted = method == verb::head ? verb::get : method;
  for (const Router::Path& path : router.paths) {
    RouteMatch match;
    if (path.pattern.ends_with(segment_marker)) {
      const auto segment = match_segment(path.pattern, raw_path);
      if (!segment) continue;
      match.segment = *segment;
    } else if (path.pattern != raw_path) {
      continue;
    }
    // The match points into the router, which must outlive it with its paths unchanged.
    match.path = &path;
    for (const auto& [registered, handler] : path.methods) {
      if (registered == wanted) match.handler = &handler;
    }
    // Returned even when no method fitted, so a known path with the wrong method differs from no
    // match.
    return match;
  }
  return {};
}

}  // namespace tolvane::private_server
