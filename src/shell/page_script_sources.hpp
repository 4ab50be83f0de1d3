#pragma once

#include <string_view>

// The page scripts' JavaScript: web/page-scripts/, linted with the front end and compiled
// in by CMake (generated/page_script_sources.cpp).
namespace tolvane::shell {

extern const std::string_view page_size_js;
extern const std::string_view print_route_js;
extern const std::string_view file_accept_js;

}  // namespace tolvane::shell
