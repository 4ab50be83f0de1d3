#pragma once

struct _WebKitWebContext;
struct _WebKitWebView;

namespace tolvane::shell {

// Test builds only: lets WebKitWebDriver start an automation session that drives the
// main window's view, which must have been created for automation.
void allow_automation(_WebKitWebContext* context, _WebKitWebView* main_view);

}  // namespace tolvane::shell
