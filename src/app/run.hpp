#pragma once

namespace tolvane::app {

// Starts the application and runs its window until it closes, then ends the process;
// it does not return while the application runs.
int run(int argc, char** argv);

}  // namespace tolvane::app
