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

// True when every byte is a tab, a space or visible ASCII: what a header value may carry.
bool is_header_text(std::string_view text);

// ASCII letters compared without regard to case; other bytes must be equal.
bool ascii_iequals(std::string_view a, std::string_view b);

// The text with ASCII letters lower-cased; other bytes unchanged.
std::string ascii_lower(std::string_view text);

// The system's description of an OS error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tolvane::support
