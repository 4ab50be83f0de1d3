// The bridge's refusal texts for calls it does not pass to a command.
#include "shell/command_call.hpp"

namespace tolvane::shell {

std::string unknown_command_error(std::string_view command) {
  return "Command " + std::string(command) + " not found.";
}

std::string argument_error(std::string_view command, std::string_view key, std::string_view problem) {
  return "Invalid argument `" + std::string(key) + "` for command " + std::string(command) + ": " +
         std::string(problem);
}

}  // namespace tolvane::shell
