#pragma once

#include <functional>
#include <string>

#include "shell/command_call.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::app {

// Answers one Private host command; called once, from any thread.
using StatusAnswer = std::function<void(Result<support::OrderedJson>)>;

// The operations behind the program's eight native commands.
struct NativeServices {
  std::function<Result<support::OrderedJson>()> list_printers;
  std::function<Result<std::string>()> get_machine_id;
  std::function<Result<std::string>()> get_device_name;
  std::function<Status(const std::string& url)> open_external_url;
  std::function<Status(const shell::CallingWindow& window)> print_current_webview;
  // These three start their work on the asynchronous runtime and answer from there.
  std::function<void(bool lan_access, StatusAnswer answer)> start_private_server;
  std::function<void(StatusAnswer answer)> private_server_status;
  std::function<void(StatusAnswer answer)> stop_private_server;
};

// Dispatches a call by its exact command name; answers false for any other name and
// leaves the call untouched.
shell::CommandHandler make_native_command_handler(NativeServices services);

}  // namespace tolvane::app
