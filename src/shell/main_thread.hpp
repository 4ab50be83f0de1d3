#pragma once

#include <functional>

namespace tolvane::shell {

// Runs `work` on the GTK main thread: at once when called there, else queued to its
// loop. GTK and WebKit objects may only be touched this way.
void invoke_on_main_thread(std::function<void()> work);

}  // namespace tolvane::shell
