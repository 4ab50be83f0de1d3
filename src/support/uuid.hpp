#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tolvane::support {

// A random version-4 UUID, lower-case and hyphenated.
std::string new_uuid_v4();

// Formats 16 bytes as a version-4 UUID text (sets the version and variant bits).
std::string format_uuid_v4(std::array<uint8_t, 16> bytes);

}  // namespace tolvane::support
