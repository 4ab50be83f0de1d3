// The scripts the shell runs in the app's own page, put together from web/page-scripts/.
#include "shell/page_script.hpp"

#include "shell/page_script_sources.hpp"
#include "support/json.hpp"

namespace tolvane::shell {

std::string page_size_expression() { return "(" + std::string(page_size_js) + ")()"; }

// Inside one arrow function, so pageSize stays out of the page's global scope.
std::string print_route_script() {
  return "(() => {\n" + std::string(page_size_js) + std::string(print_route_js) + "})();\n";
}

std::string file_accept_script() { return std::string(file_accept_js); }

std::string take_file_accept_expression() {
  return "(() => { const accept = window.__tolvaneFileAccept; window.__tolvaneFileAccept = undefined; "
         "return typeof accept === \"string\" ? accept : \"\"; })()";
}

std::string remote_service_script(const std::string& url) {
  return "window.__tolvaneRemoteServiceUrl = " + support::to_compact_json(support::Json(url)) + ";";
}

}  // namespace tolvane::shell
