#pragma once

#include <string>
#include <string_view>

namespace tolvane::support {

// Trims Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

// Decodes bytes as UTF-8, replacing each invalid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The system's description of an OS error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tolvane::support
