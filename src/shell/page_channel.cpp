// Sends messages from native code to channels the page has opened.
#include "shell/page_channel.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/main_thread.hpp"

namespace tolvane::shell {

ChannelSender page_channel_sender(const CallingWindow& window, uint32_t channel_id) {
  WebKitWebView* view = window.web_view;
  return [view, channel_id](support::OrderedJson message) {
    // JSON text is a valid script expression, so the message goes in as it is.
    std::string script = "window.__tolvaneChannel && window.__tolvaneChannel(" + std::to_string(channel_id) + ", " +
                         support::to_compact_json(message) + ");";
    invoke_on_main_thread([view, script = std::move(script)] {
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    });
  };
}

}  // namespace tolvane::shell
