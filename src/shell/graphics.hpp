#pragma once

#include <span>
#include <string_view>

namespace tolvane::shell {

// Whether the EGL devices found (each given by its extension string) are all software
// rasterisers, that is the computer has no graphics hardware GL could use. No device at
// all counts as software.
bool only_software_devices(std::span<const std::string_view> device_extensions);

// Asks EGL for its devices, without opening a display (that would load a driver, which
// under a software renderer takes longer than the window's whole start). Answers false
// where EGL cannot list its devices: hardware acceleration is then left as WebKit sets it.
bool gl_is_software_only();

}  // namespace tolvane::shell
