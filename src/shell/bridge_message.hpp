#pragma once

#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::shell {

// The page posts { command: string, args?: object } to the "tolvane" message handler.
inline constexpr std::string_view bridge_handler_name = "tolvane";

struct BridgeRequest {
  std::string command;
  support::Json args;  // an object; {} when the page sent none
};

Result<BridgeRequest> decode_bridge_message(std::string_view json_text);

// The reply the page's promise resolves with: {"ok":true,"value":...} or
// {"ok":false,"error":"..."}; the front end's invoke rejects with the bare error text.
std::string bridge_envelope(const Result<support::OrderedJson>& answer);

// True for a command of one of the shell's plugins ("plugin:<plugin>|<command>").
bool is_plugin_command(std::string_view command);

}  // namespace tolvane::shell
