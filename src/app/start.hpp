#pragma once

#include <functional>

#include "app/configuration.hpp"
#include "shell/shell.hpp"

namespace tolvane::app {

// The start-up sequence: the managed Private host state, the native command handler,
// the configuration, then the main window's event loop on this (the main) thread. Ends
// the process when the window closes; test builds pass their hooks.
[[noreturn]] void start(const shell::TestHooks& hooks);

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it.
// When the thread cannot be created or the build fails, writes one line to standard
// error and ends the process with status 101.
ApplicationConfiguration build_configuration_or_exit(const std::function<Result<ApplicationConfiguration>()>& build);

}  // namespace tolvane::app
