/*
 * Finds the Mac's machine id and device name by running system tools and reading their text
 * output, and hands web addresses to the system opener. The machine id comes from ioreg, whose
 * output goes to a separate line scanner that runs no process itself. The device name is tried
 * from several sources in turn. Failures of the tools come back as Result errors with the tool's
 * trimmed error output where it ran but failed.
 */
#include "app/identity_macos.hpp"

#include "app/web_page.hpp"
#include "support/run_tool.hpp"
#include "support/text.hpp"

namespace tolvane::app::macos {

namespace {

using support::trim_unicode_whitespace;

std::string_view strip_quotes(std::string_view value) {
  while (value.starts_with('"')) value.remove_prefix(1);
  while (value.ends_with('"')) value.remove_suffix(1);
  return value;
}

// The value of a registry line that names the platform UUID, or nothing.
std::optional<std::string_view> platform_uuid_in(std::string_view line) {
  if (line.find("IOPlatformUUID") == std::string_view::npos) return std::nullopt;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Whitespace goes first so that the quotes are outermost: ' "ABCD-1234"' after the equals sign
  // yields ABCD-1234. The result is a view into the caller's line, not a copy.
  const std::string_view value = strip_quotes(trim_unicode_whitespace(line.substr(equals + 1)));
  // A value under 8 characters counts as no match, so the scan goes on to later lines.
  if (value.size() < 8) return std::nullopt;
  return value;
}

}  // namespace

Result<std::string> machine_id_from_registry(std::string_view ioreg_output) {
  while (!ioreg_output.empty()) {
    const size_t end = ioreg_output.find('\n');
    std::string_view line = ioreg_output.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Moves past the line just taken; without a final newline the rest becomes empty, which ends
    // the loop.
    ioreg_output = end == std::string_view::npos ? std::string_view() : ioreg_output.substr(end + 1);

    if (auto value = platform_uuid_in(line)) {
      const std::string id(trim_unicode_whitespace("mac-" + std::string(*value)));
      // Still reachable after the earlier length test: eight spaces inside the quotes pass it, but
      // trimming then leaves only "mac-", 4 characters.
      if (id.size() < 8) return fail("Machine identifier was too short.");
      return id;
    }
  }
  return fail("macOS platform UUID was not found in ioreg output.");
}

Result<std::string> get_machine_id() {
  auto run = support::run_tool("ioreg", {"-rd1", "-c", "IOPlatformExpertDevice"});
  if (!run) return fail("Failed to read macOS machine id: " + run.error());
  if (!run->success()) {
    return fail("Failed to read macOS machine id: " + std::string(trim_unicode_whitespace(run->stderr_text)));
  }
  return machine_id_from_registry(run->stdout_text);
}

Result<std::string> get_device_name() {
  for (const char* key : {"ComputerName", "LocalHostName"}) {
    auto run = support::run_tool("scutil", {"--get", key});
    // Failing to run scutil at all ends the lookup, whereas a failed exit or an empty name moves
    // on to the next key and finally to hostname.
    if (!run) return fail("Failed to read macOS " + std::string(key) + ": " + run.error());
    if (!run->success()) continue;
    const auto name = trim_unicode_whitespace(run->stdout_text);
    if (!name.empty()) return std::string(name);
  }
  auto run = support::run_tool("hostname", {});
  if (!run) return fail("Failed to read macOS hostname: " + run.error());
  if (!run->success()) {
    return fail("Failed to read macOS hostname: " + std::string(trim_unicode_whitespace(run->stderr_text)));
  }
  const auto name = trim_unicode_whitespace(run->stdout_text);
  if (name.empty()) return fail("macOS device name was empty.");
  return std::string(name);
}

Status open_external_url(const std::string& url) {
  if (auto allowed = check_web_page_url(url); !allowed) return allowed;
  if (auto started = support::spawn_tool_detached("open", {url}); !started) {
    return fail("Failed to open browser: " + started.error());
  }
  return {};
}

}  // namespace tolvane::app::macos
