// Decodes the page's bridge messages and encodes the replies its promises settle with.
#include "shell/bridge_message.hpp"

namespace tolvane::shell {

// Turns the page's JSON text into a checked request, and a command's result into the JSON reply.
// Decoding stops at the first problem with an error text, so a decoded request has a string
// command and object args.
Result<BridgeRequest> decode_bridge_message(std::string_view json_text) {
  auto message = support::parse_json(json_text);
  if (!message) return fail("Invalid bridge message: " + message.error());
  if (!message->is_object() || !message->contains("command") || !(*message)["command"].is_string()) {
    return fail("Invalid bridge message: a command name is required.");
  }
  BridgeRequest request{(*message)["command"].get<std::string>(), support::Json::object()};
  // Null args count as absent and leave the empty object in place; an array or a string is
  // refused.
  if (message->contains("args") && !(*message)["args"].is_null()) {
    if (!(*message)["args"].is_object()) return fail("Invalid bridge message: args must be an object.");
    request.args = (*message)["args"];
  }
  return request;
}

std::string bridge_envelope(const Result<support::OrderedJson>& answer) {
  support::OrderedJson envelope = support::OrderedJson::object();
  envelope["ok"] = answer.has_value();
  if (answer) {
    envelope["value"] = *answer;
  } else {
    // A reply carries either value or error, and ok tells which.
    envelope["error"] = answer.error();
  }
  return support::to_compact_json(envelope);
}

bool is_plugin_command(std::string_view command) { return command.starts_with("plugin:"); }

}  // namespace tolvane::shell
