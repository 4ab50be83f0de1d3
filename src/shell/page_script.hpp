#pragma once

#include <string>

namespace tolvane::shell {

// Runs at document start in the app's own page: replaces window.print with the
// "plugin:webview|print" command, passing the paper size the page's print style asks for.
std::string print_route_script();

// An expression that evaluates, in the page, to { widthMm, heightMm }: the size of the
// last @page rule that applies to print, or A4 portrait.
std::string page_size_expression();

// Runs at document start in the app's own page: remembers the accept list of the file
// input last clicked, which WebKit does not hand to the file chooser for extensions.
std::string file_accept_script();

// An expression that evaluates, in the page, to that accept list ("" when none) and
// forgets it, so a later chooser never sees a stale list.
std::string take_file_accept_expression();

// Runs at document start in the test build's page: hands the front end the remote
// service's address to use instead of the built-in one.
std::string remote_service_script(const std::string& url);

}  // namespace tolvane::shell
