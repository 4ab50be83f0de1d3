// Test builds only: lets WebKitWebDriver drive the main window.
#include "shell/automation.hpp"

#include <webkit2/webkit2.h>

namespace tolvane::shell {

namespace {

// The driver asks for a browsing context when its session starts: it gets the main view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer main_view) {
  return WEBKIT_WEB_VIEW(main_view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer main_view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "TOLVANE");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), main_view);
}

}  // namespace

void allow_automation(_WebKitWebContext* context, _WebKitWebView* main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), main_view);
}

}  // namespace tolvane::shell
