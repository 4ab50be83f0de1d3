#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace tolvane::support {

struct ToolOutput {
  std::optional<int> exit_code;  // empty when a signal ended the tool
  std::string stdout_text;  // run_tool decodes both as UTF-8 with invalid bytes replaced
  std::string stderr_text;
  bool success() const { return exit_code == 0; }
};

using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// Runs a system tool found by bare name on PATH, without a shell, with empty standard
// input, and waits for it. Fails only when the tool cannot be started or waited for,
// with the system's "<description> (os error N)" text.
Result<ToolOutput> run_tool(const std::string& name, const std::vector<std::string>& arguments,
                            const EnvironmentOverrides& environment = {});

// The same run, with both streams as the raw bytes the tool wrote.
Result<ToolOutput> run_tool_raw(const std::string& name, const std::vector<std::string>& arguments,
                                const EnvironmentOverrides& environment = {});

// Starts a tool the same way without waiting; the child is reaped in the background.
Status spawn_tool_detached(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace tolvane::support
