// Device identity and web pages on Linux: machine id, device name, opening a browser.
#include "app/identity_linux.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "app/web_page.hpp"
#include "support/run_tool.hpp"
#include "support/text.hpp"

namespace tolvane::app::linux_os {

namespace {

using support::trim_unicode_whitespace;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Result<std::string> get_machine_id(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // errno is read straight after the failed open, before another call can overwrite it.
  if (!in) return fail("Failed to read Linux machine id: " + support::os_error_text(errno));
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  const std::string_view id = trim_unicode_whitespace(text);

  // The trimmed text must be exactly 32 hex digits, so an empty file or an id already written with
  // hyphens is refused. This also keeps every substr offset below within range.
  bool hex = id.size() == 32;
  for (const char c : id) hex = hex && is_hex_digit(c);
  if (!hex) return fail("Linux machine UUID was not found in " + file.string() + ".");
  // Letter case is kept: 0123456789abcdef0123456789abcdef becomes
  // linux-01234567-89ab-cdef-0123-456789abcdef.
  return "linux-" + std::string(id.substr(0, 8)) + "-" + std::string(id.substr(8, 4)) + "-" +
         std::string(id.substr(12, 4)) + "-" + std::string(id.substr(16, 4)) + "-" + std::string(id.substr(20));
}

Result<std::string> get_device_name() {
  auto run = support::run_tool("hostname", {});
  if (!run) return fail("Failed to read Linux hostname: " + run.error());
  // A tool that could not be run is handled above; here it ran but reported failure, so its own
  // error output explains why.
  if (!run->success()) {
    return fail("Failed to read Linux hostname: " + std::string(trim_unicode_whitespace(run->stderr_text)));
  }
  const auto name = trim_unicode_whitespace(run->stdout_text);
  if (name.empty()) return fail("Linux device name was empty.");
  return std::string(name);
}

Status open_external_url(const std::string& url) {
  // The address is checked before any process starts, and a refusal is returned unchanged. Success
  // afterwards means only that the opener was started, not that a page appeared.
  if (auto allowed = check_web_page_url(url); !allowed) return allowed;
  if (auto started = support::spawn_tool_detached("xdg-open", {url}); !started) {
    return fail("Failed to open browser: " + started.error());
  }
  return {};
}

}  // namespace tolvane::app::linux_os
