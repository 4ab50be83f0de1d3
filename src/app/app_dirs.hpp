#pragma once

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace tolvane::app {

// The per-user application data folder: the XDG data folder ($XDG_DATA_HOME, else
// ~/.local/share) joined with the application identifier. The Private host keeps its
// folder "private" here; the web view keeps its local storage here too.
Result<std::filesystem::path> app_data_dir(const std::string& identifier);

// The per-user cache folder for the application: $XDG_CACHE_HOME (else ~/.cache) and the identifier.
Result<std::filesystem::path> app_cache_dir(const std::string& identifier);

}  // namespace tolvane::app
