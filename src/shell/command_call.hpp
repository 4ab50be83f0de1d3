#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

struct _GtkWindow;
struct _WebKitWebView;

namespace tolvane::shell {

// The window and web view whose page made a call.
struct CallingWindow {
  std::string label;
  _GtkWindow* window = nullptr;
  _WebKitWebView* web_view = nullptr;
};

// Settles the page's promise exactly once, from any thread: a JSON value resolves it,
// an error text rejects it with that bare text.
using Responder = std::function<void(Result<support::OrderedJson>)>;

// One call of a command from the page, as the bridge delivers it.
struct CommandCall {
  std::string command;
  support::Json args;  // always an object
  CallingWindow window;
  Responder respond;
};

// The program's own commands. Answers false, leaving the call untouched, for a name it
// does not know; the bridge then rejects the call as not found.
using CommandHandler = std::function<bool(CommandCall&)>;

// The bridge's texts for calls it rejects itself.
std::string unknown_command_error(std::string_view command);
std::string argument_error(std::string_view command, std::string_view key, std::string_view problem);

}  // namespace tolvane::shell
