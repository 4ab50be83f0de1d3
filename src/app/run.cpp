// The process's entry: starts the application and ends the process when its window closes.
#include "app/run.hpp"

#include "app/start.hpp"

namespace tolvane::app {

int run(int, char**) { start(shell::TestHooks{}); }

}  // namespace tolvane::app
