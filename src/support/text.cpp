// Text helpers: Unicode trimming, lossy UTF-8, percent decoding, ASCII case.
#include "support/text.hpp"

#include <cstdint>
#include <cstring>

namespace tolvane::support {

namespace {

// The range stops at U+200A, so zero-width characters such as U+200B and U+FEFF are not white
// space here and survive trimming.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Read code_point after checking valid: it is 0 for a bad sequence. The length is at least 1
// either way, so a caller that skips it makes progress.
struct Decoded {
  bool valid;
  size_t length;  // bytes of the code point, or of the maximal invalid subpart (at least 1)
  char32_t code_point;
};

// Decodes the UTF-8 sequence at the start of non-empty text.
Decoded decode_first(std::string_view text) {
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) return {true, 1, lead};
  size_t expected;
  char32_t value;
  // These bounds apply to the second byte alone. They shut out overlong forms after E0 and F0,
  // surrogates after ED and values above U+10FFFF after F4. ED A0 80 would be U+D800; A0 exceeds
  // 9F, so the result is invalid with length 1.
  uint8_t low = 0x80, high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    expected = 2, value = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    expected = 3, value = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    expected = 4, value = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {false, 1, 0};
  }
  for (size_t i = 1; i < expected; ++i) {
    const uint8_t b = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    // The offending byte is left out of the length, so it gets decoded afresh. E2 82 41 fails at i
    // = 2 and reports 2 bytes, which keeps the 41 ("A").
    if (i >= text.size() || b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) return {false, i, 0};
    value = (value << 6) | (b & 0x3f);
  }
  return {true, expected, value};
}

}  // namespace

// The result is a view into the caller's buffer and must not outlive it. A malformed byte at
// either end stops the trimming there.
std::string_view trim_unicode_whitespace(std::string_view text) {
  while (!text.empty()) {
    const Decoded first = decode_first(text);
    if (!first.valid || !is_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    // Step back to the start of the last code point.
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<uint8_t>(text[start]) & 0xc0) == 0x80) --start;
    const std::string_view tail = text.substr(start);
    const Decoded last = decode_first(tail);
    // The length check catches stray continuation bytes. For 20 80 the step back reaches the
    // space, which decodes to 1 byte of a 2-byte tail, so nothing is cut.
    if (!last.valid || last.length != tail.size() || !is_white_space(last.code_point)) break;
    text.remove_suffix(tail.size());
  }
  return text;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Decoded next = decode_first(bytes);
    // A truncated sequence yields one U+FFFD (E2 82 41 gives one, then "A"), while ED A0 80 yields
    // three.
    if (next.valid) out.append(bytes.substr(0, next.length));
    else out.append("\xef\xbf\xbd");
    bytes.remove_prefix(next.length);
  }
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Two characters must follow the percent sign, so "100%" and "%4" pass through as written.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips both digits, and decoded output is not scanned again: "%2541" becomes "%41", and
        // "%2B" stays "+" even with plus_is_space.
        i += 2;
        continue;
      }
    }
    out += (plus_is_space && c == '+') ? ' ' : c;
  }
  return out;
}

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

bool is_header_text(std::string_view text) {
  for (const char c : text) {
    // Going through unsigned char puts bytes from 0x80 up above 126, so UTF-8 text beyond ASCII is
    // refused. Empty text passes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) return false;
  }
  return true;
}

namespace {

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower_char(c);
  return lowered;
}

}  // namespace tolvane::support
