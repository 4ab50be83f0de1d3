// Full Unicode lower-casing of UTF-8 text, the same in every locale.
#include "private_server/api/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

#include "support/text.hpp"

namespace tolvane::private_server {

std::string unicode_lower(std::string_view text) {
  // Plain ASCII lowers letter by letter; only other text needs ICU (and its context rules).
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return support::ascii_lower(text);
  }
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace tolvane::private_server
