#pragma once

#include <filesystem>
#include <string>

#include "support/result.hpp"

// Device identity and web pages on Linux: the same facts the macOS tools give.
namespace tolvane::app::linux_os {

inline const std::filesystem::path machine_id_file = "/etc/machine-id";

// "linux-" and the machine UUID of the machine-id file in 8-4-4-4-12 form.
Result<std::string> get_machine_id(const std::filesystem::path& file = machine_id_file);
// The trimmed output of `hostname`.
Result<std::string> get_device_name();
// Hands an http or https address to `xdg-open` without waiting for it.
Status open_external_url(const std::string& url);

}  // namespace tolvane::app::linux_os
