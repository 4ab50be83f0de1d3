#pragma once

#include <string>

namespace tolvane::shell {

// Runs at document start in the app's own page: replaces window.print with the
// "plugin:webview|print" command, passing the paper size the page's print style asks for.
std::string print_route_script();

// An expression that evaluates, in the page, to { widthMm, heightMm }: the size of the
// last @page rule that applies to print, or A4 portrait.
std::string page_size_expression();

}  // namespace tolvane::shell
