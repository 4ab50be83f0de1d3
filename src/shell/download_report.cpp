// Tells the page how a download it started has ended.
#include "shell/download_report.hpp"

#include "support/json.hpp"
#include "support/text.hpp"

namespace tolvane::shell {

std::string download_file_name(std::string_view suggested) {
  const auto separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
  suggested = support::trim_unicode_whitespace(suggested);
  if (suggested.empty() || suggested == "." || suggested == "..") return "download";
  return std::string(suggested);
}

std::string download_ended_script(std::string_view url, std::string_view status, std::string_view message) {
  const support::OrderedJson detail{{"url", support::lossy_utf8(url)},
                                    {"status", std::string(status)},
                                    {"message", support::lossy_utf8(message)}};
  // JSON text is a valid script expression, so the detail goes in as it is.
  return "window.dispatchEvent(new CustomEvent(\"" + std::string(download_ended_event) +
         "\", { detail: " + support::to_compact_json(detail) + " }));";
}

}  // namespace tolvane::shell
