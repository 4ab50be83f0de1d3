// The page's self-update and process-control commands.
#include "shell/update_commands.hpp"

#include <thread>

#include "shell/page_channel.hpp"
#include "shell/process_control.hpp"

namespace tolvane::shell {

namespace {

using support::OrderedJson;

// Dispatches the page's update and restart commands by name and answers through the call's
// `respond`. The check and the installation move `respond` into a detached thread, so their
// blocking work does not hold up the caller. Both use the same updater state, and the handle of a
// pending update comes back from the page as `rid`. Arguments are validated before the
// installation thread starts, while a restart runs directly on the calling thread.
Result<uint32_t> whole_number_argument(const CommandCall& call, const char* key) {
  const auto found = call.args.find(key);
  if (found == call.args.end()) return fail(argument_error(call.command, key, "the argument is missing."));
  // The JSON library keeps parsed negative and fractional numbers as other types, so -1 and 1.0
  // are refused; 4294967295 passes and 4294967296 does not.
  if (!found->is_number_unsigned() || found->get<uint64_t>() > UINT32_MAX)
    return fail(argument_error(call.command, key, "a whole number is required."));
  return static_cast<uint32_t>(found->get<uint64_t>());
}

void check(const std::shared_ptr<update::UpdaterState>& updater, CommandCall& call) {
  // The copied shared pointer keeps the state alive for as long as the detached thread runs.
  std::thread([updater, respond = std::move(call.respond)] {
    auto offer = update::check_for_update(*updater);
    if (!offer) {
      respond(fail(offer.error()));
    } else {
      respond(*offer ? std::move(**offer) : OrderedJson(nullptr));
    }
  }).detach();
}

void download_and_install(const std::shared_ptr<update::UpdaterState>& updater, CommandCall& call) {
  auto handle = whole_number_argument(call, "rid");
  auto channel = whole_number_argument(call, "onEvent");
  if (!handle || !channel) {
    call.respond(fail(!handle ? handle.error() : channel.error()));
    return;
  }
  ChannelSender send = page_channel_sender(call.window, *channel);
  std::thread([updater, handle = *handle, send = std::move(send), respond = std::move(call.respond)] {
    auto installed = update::download_and_install(*updater, handle, send);
    respond(installed ? Result<OrderedJson>(OrderedJson(nullptr)) : fail(installed.error()));
  }).detach();
}

}  // namespace

CommandHandler make_update_command_handler(std::shared_ptr<update::UpdaterState> updater) {
  return [updater = std::move(updater)](CommandCall& call) {
    if (call.command == "plugin:updater|check") {
      check(updater, call);
    } else if (call.command == "plugin:updater|download_and_install") {
      download_and_install(updater, call);
    } else if (call.command == "plugin:process|restart") {
      // Returns only when the new image could not start.
      call.respond(fail(restart_process(updater->config.installed_executable).error()));
    } else {
      // `respond` has not been used at this point, so the call can still be answered elsewhere.
      return false;
    }
    return true;
  };
}

}  // namespace tolvane::shell
