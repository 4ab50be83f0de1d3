// Dispatches the program's own native commands by name to the services behind them.
#include "app/native_commands.hpp"

namespace tolvane::app {

namespace {

using support::OrderedJson;

// A synchronous operation's outcome as the call's JSON answer.
Result<OrderedJson> answer_of(const Result<std::string>& text) {
  // A failure keeps its error text unchanged, and a success becomes a JSON string.
  if (!text) return fail(text.error());
  return OrderedJson(*text);
}

// An operation without a result value answers JSON null on success, so the caller still gets a
// reply and not an error.
Result<OrderedJson> answer_of(const Status& status) {
  if (!status) return fail(status.error());
  return OrderedJson(nullptr);
}

// Decoding has to succeed before the service runs: a missing key, a null or a number each ends in
// an argument error that names the command and the field.
Result<std::string> decode_url(const shell::CommandCall& call) {
  const auto found = call.args.find("url");
  if (found == call.args.end()) return fail(shell::argument_error(call.command, "url", "the argument is missing."));
  if (!found->is_string()) return fail(shell::argument_error(call.command, "url", "a string is required."));
  return found->get<std::string>();
}

// Absent or null means no LAN access.
Result<bool> decode_lan_access(const shell::CommandCall& call) {
  const auto found = call.args.find("lanAccess");
  if (found == call.args.end() || found->is_null()) return false;
  if (!found->is_boolean()) return fail(shell::argument_error(call.command, "lanAccess", "a boolean is required."));
  return found->get<bool>();
}

// True means the name was recognized, even if the operation itself failed, since a failure travels
// through respond. False is returned without touching respond, so the call can still be answered
// elsewhere.
bool dispatch(const NativeServices& services, shell::CommandCall& call) {
  const std::string& name = call.command;
  if (name == "list_printers") {
    call.respond(services.list_printers());
  } else if (name == "get_machine_id") {
    call.respond(answer_of(services.get_machine_id()));
  } else if (name == "get_device_name") {
    call.respond(answer_of(services.get_device_name()));
  } else if (name == "open_external_url") {
    auto url = decode_url(call);
    call.respond(url ? answer_of(services.open_external_url(*url)) : fail(url.error()));
  } else if (name == "print_current_webview") {
    call.respond(answer_of(services.print_current_webview(call.window)));
  } else if (name == "start_private_server") {
    auto lan_access = decode_lan_access(call);
    // Bad arguments are answered here, while respond is still owned by the call. The other branch
    // moves respond into the service, which then has to answer, so nothing after that move may use
    // it.
    if (!lan_access) {
      call.respond(fail(lan_access.error()));
    } else {
      services.start_private_server(*lan_access, std::move(call.respond));
    }
  } else if (name == "private_server_status") {
    services.private_server_status(std::move(call.respond));
  } else if (name == "stop_private_server") {
    services.stop_private_server(std::move(call.respond));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The handler owns the services, and with them whatever their functions capture, for as long as it
// or a copy of it exists.
shell::CommandHandler make_native_command_handler(NativeServices services) {
  return [services = std::move(services)](shell::CommandCall& call) { return dispatch(services, call); };
}

}  // namespace tolvane::app
