// Turns an input's accept list into the file chooser's filters.
#include "shell/file_types.hpp"

#include <algorithm>
#include <cctype>

#include "support/text.hpp"

namespace tolvane::shell {

namespace {

// Going through unsigned char matters: std::tolower is undefined for negative values, which a
// plain char holding a UTF-8 byte can have.
std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Leaves out '*', '?' and '[', so an extension that passes holds no wildcard of its own when it
// becomes a file-name pattern.
bool is_name_char(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+'; }

// "*.csv" for ".csv", each letter as a two-case class: GTK 3 patterns are case-sensitive.
std::string extension_pattern(std::string_view extension) {
  std::string pattern = "*";
  for (unsigned char c : extension) {
    // Only letters get a class: ".mp3" becomes "*.[mM][pP]3", with the dot and the digit copied as
    // they are.
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

bool is_mime_type(std::string_view item) {
  const auto slash = item.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == item.size()) return false;
  return std::ranges::all_of(item, [](unsigned char c) { return is_name_char(c) || c == '/' || c == '*'; }) &&
         std::ranges::count(item, '/') == 1;
}

}  // namespace

std::optional<FileTypeFilter> accepted_file_types(std::string_view accept) {
  FileTypeFilter filter;
  std::vector<std::string> shown;
  while (!accept.empty()) {
    const auto comma = accept.find(',');
    // Without a comma, substr(0, npos) takes the whole rest, and the next line then empties
    // `accept` to end the loop. Lowering here lets ".CSV" and "Image/PNG" be shown and stored in
    // one form.
    const std::string item = lower(support::trim_unicode_whitespace(accept.substr(0, comma)));
    accept = comma == std::string_view::npos ? std::string_view{} : accept.substr(comma + 1);
    // A lone "." is refused by the size check, since its pattern "*." would name no extension.
    if (item.size() > 1 && item.front() == '.' && std::ranges::all_of(item, is_name_char)) {
      filter.patterns.push_back(extension_pattern(item));
      shown.push_back(item);
    } else if (is_mime_type(item)) {
      filter.mime_types.push_back(item);
      shown.push_back(item);
    }
  }
  // `shown` grows with either list, so it is empty exactly when both are.
  if (shown.empty()) return std::nullopt;
  for (const auto& item : shown) filter.name += (filter.name.empty() ? "" : ", ") + item;
  return filter;
}

}  // namespace tolvane::shell
