// Compact JSON writing, and parsing with a nesting limit.
#include "support/json.hpp"

#include <array>

namespace tolvane::support {

std::string to_compact_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string to_compact_json(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace {

bool nesting_exceeds(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  if (nesting_exceeds(text, max_json_depth)) {
    return fail("JSON nesting is deeper than " + std::to_string(max_json_depth) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    return fail(error.what());
  }
}

namespace {

// An integer token as the writer writes the value it parses to: no fraction or exponent, not
// "-0", and few enough digits to be read as an integer. `text` starts at the token; its size
// is set.
bool compact_integer(std::string_view text, size_t& size) {
  size = 0;
  bool whole = true;
  while (size < text.size() && std::string_view("0123456789-+.eE").find(text[size]) != std::string_view::npos) {
    if (text[size] == '.' || text[size] == 'e' || text[size] == 'E' || text[size] == '+') whole = false;
    ++size;
  }
  const std::string_view token = text.substr(0, size);
  const size_t digits = token.size() - (token.front() == '-' ? 1 : 0);
  return whole && token != "-0" && digits <= 18;
}

// The escapes the writer uses for characters it escapes by a letter; anything else escaped
// (\/, \u...) is written otherwise.
bool letter_escape(char c) { return std::string_view("\"\\bfnrt").find(c) != std::string_view::npos; }

}  // namespace

bool written_as_compact_json(std::string_view text) {
  // Each open object's last key (keys must rise in byte order) and whether a key comes next.
  // Set as each level opens; accepted text nests max_json_depth levels at most.
  struct Level {
    bool object;
    bool key_next;
    bool has_key;
    std::string_view last_key;
  };
  std::array<Level, max_json_depth> levels;
  size_t depth = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = ++i;
      bool escaped = false;
      for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') continue;
        if (i + 1 == text.size() || !letter_escape(text[i + 1])) return false;
        escaped = true;
        ++i;
      }
      if (i == text.size()) return false;
      const std::string_view body = text.substr(start, i - start);
      ++i;
      if (depth > 0 && levels[depth - 1].key_next) {
        Level& level = levels[depth - 1];
        // Keys compare as stored, so an escaped one is not compared here.
        if (escaped || (level.has_key && !(level.last_key < body))) return false;
        level.last_key = body;
        level.has_key = true;
        level.key_next = false;
      }
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t size = 0;
      if (!compact_integer(text.substr(i), size)) return false;
      i += size;
      continue;
    }
    switch (c) {
      case '{':
      case '[':
        if (depth == levels.size()) return false;
        levels[depth++] = Level{c == '{', c == '{', false, {}};
        break;
      case '}':
      case ']':
        if (depth == 0) return false;
        --depth;
        break;
      case ',':
        if (depth > 0 && levels[depth - 1].object) levels[depth - 1].key_next = true;
        break;
      case ':':
      // The letters of true, false and null.
      case 't': case 'r': case 'u': case 'e': case 'f': case 'a': case 'l': case 's': case 'n':
        break;
      default:  // white space, a byte order mark
        return false;
    }
    ++i;
  }
  return true;
}

}  // namespace tolvane::support
