#pragma once

#include <cstdint>
#include <functional>

#include "shell/command_call.hpp"
#include "support/json.hpp"

namespace tolvane::shell {

// The page's side: `window.__tolvaneChannel(id, message)`, installed by the front end's
// bridge, hands a message to the channel the page opened under `id`.
using ChannelSender = std::function<void(support::OrderedJson message)>;

// A sender that may be called from any thread; messages arrive in the order sent.
ChannelSender page_channel_sender(const CallingWindow& window, uint32_t channel_id);

}  // namespace tolvane::shell
