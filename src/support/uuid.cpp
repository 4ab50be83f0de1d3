// Random version-4 UUIDs.
#include "support/uuid.hpp"

#include "support/random_bytes.hpp"

namespace tolvane::support {

std::string format_uuid_v4(std::array<uint8_t, 16> bytes) {
  // Byte 6 starts with hex digit 4 and byte 8 with 8, 9, a or b, whatever the input. The array is
  // a copy, so the caller's bytes stay as they were.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Gives groups of 8-4-4-4-12 digits, 36 characters with the hyphens.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 0x0f];
  }
  return text;
}

std::string new_uuid_v4() {
  std::array<uint8_t, 16> bytes{};
  fill_random(bytes.data(), bytes.size());
  return format_uuid_v4(bytes);
}

}  // namespace tolvane::support
