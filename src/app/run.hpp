#pragma once

namespace tolvane::app {

// Starts the application and runs until it quits; answers the process exit status.
int run(int argc, char** argv);

}  // namespace tolvane::app
