#include "app/run.hpp"

#include <iostream>

#include "shell/embedded_assets.hpp"

namespace tolvane::app {

int run(int, char**) {
  // The window arrives with the desktop shell; until then report what is embedded.
  const auto page = shell::lookup_asset(shell::embedded_asset_table(), "/");
  std::cout << "TOLVANE 2.56.1: " << shell::embedded_asset_table().size() << " embedded files, page "
            << (page ? "ready" : "missing") << "\n";
  return page ? 0 : 1;
}

}  // namespace tolvane::app
