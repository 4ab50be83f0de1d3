#pragma once

#include <filesystem>

#include "support/result.hpp"

namespace tolvane::shell {

// The running executable's path, read at start-up: after an update renames a new file
// over it, /proc/self/exe names the old, deleted file.
Result<std::filesystem::path> current_executable_path();

// Marks every descriptor above standard error close-on-exec, so a new program image
// inherits no socket (the Private host's port is free for it at once).
void close_descriptors_on_exec();

// Replaces this process with a fresh start of `executable`; returns only on failure.
Status restart_process(const std::filesystem::path& executable);

}  // namespace tolvane::shell
