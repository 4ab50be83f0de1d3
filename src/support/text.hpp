#pragma once

#include <string>
#include <string_view>

namespace tolvane::support {

// Trims Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

// Decodes bytes as UTF-8, replacing each invalid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Decodes %XX escapes into raw bytes (a malformed escape stays as written); with
// `plus_is_space`, "+" becomes a space as in form-encoded text.
std::string percent_decode(std::string_view text, bool plus_is_space = false);

// The system's description of an OS error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tolvane::support
