#pragma once

#include <ostream>  // the verb header needs it on Boost 1.74

#include <boost/beast/http/verb.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "private_server/api/handler.hpp"

namespace tolvane::private_server {

// The route table bound to its handlers; immutable once built and shared by every connection.
struct Router {
  struct Path {
    std::string pattern;
    std::vector<std::pair<boost::beast::http::verb, Handler>> methods;
    std::string allow;  // the Allow value of a 405: "GET,HEAD,POST,..."
  };
  std::vector<Path> paths;  // only paths with at least one handler
  ApiState state;
};

// Routes whose handler is missing from `handlers` are left out (they answer 404 or 405).
// The health routes are always served.
Router build_router(ApiState state, const HandlerTable& handlers);

struct RouteMatch {
  const Router::Path* path = nullptr;  // none: 404
  const Handler* handler = nullptr;    // none with a path: 405
  std::string_view segment;            // raw {file_name}, still percent-encoded
};

// Exact match on the raw path; HEAD is served by the GET handler.
RouteMatch match_route(const Router& router, boost::beast::http::verb method, std::string_view raw_path);

}  // namespace tolvane::private_server
