#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

// Device identity and web pages on macOS, read from the system's command-line tools.
namespace tolvane::app::macos {

// "mac-" and the IOPlatformUUID value of `ioreg -rd1 -c IOPlatformExpertDevice` output.
Result<std::string> machine_id_from_registry(std::string_view ioreg_output);

Result<std::string> get_machine_id();
// The computer name from scutil (ComputerName, then LocalHostName), else from hostname.
Result<std::string> get_device_name();
// Hands an http or https address to `open` without waiting for it.
Status open_external_url(const std::string& url);

}  // namespace tolvane::app::macos
