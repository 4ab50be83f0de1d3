#pragma once

#include <memory>

#include "shell/command_call.hpp"
#include "shell/update/updater.hpp"

namespace tolvane::shell {

// The self-update and process-control commands: "plugin:updater|check",
// "plugin:updater|download_and_install" and "plugin:process|restart". Answers false for
// any other command. Network and file work runs on a worker thread of its own.
CommandHandler make_update_command_handler(std::shared_ptr<update::UpdaterState> updater);

}  // namespace tolvane::shell
