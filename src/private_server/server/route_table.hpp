#pragma once

#include <ostream>  // the verb header needs it on Boost 1.74

#include <boost/beast/http/verb.hpp>
#include <span>
#include <string_view>

namespace tolvane::private_server {

struct RouteMethod {
  boost::beast::http::verb method;
  std::string_view handler;  // the handler's name in the HandlerTable
};

// One path with all its methods. "{file_name}" stands for exactly one path segment.
struct RouteEntry {
  std::string_view path;
  std::span<const RouteMethod> methods;
};

// Every route of the Private host, in registration order.
std::span<const RouteEntry> route_table();

}  // namespace tolvane::private_server
