#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/update/https_fetch.hpp"
#include "shell/update/release.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::shell::update {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  PlatformNames names;
  std::string pubkey;  // base64 of the minisign public key file
  FetchSettings fetch;
  // A release build never installs with the development key, so a build made with a
  // test key cannot install anything in the field.
  bool refuse_development_key = true;
  std::string development_pubkey;
  std::filesystem::path installed_executable;  // recorded at start-up, before any replacement
  uint64_t max_download_bytes = uint64_t{1} << 30;
};

// The self-update facility's managed state: the settings and the pending updates, each
// kept under a numeric handle the page passes back.
struct UpdaterState {
  UpdaterConfig config;
  std::mutex mutex;
  uint32_t next_handle = 1;
  std::map<uint32_t, Release> pending;
  bool installing = false;
};

// Asks the endpoints for a release (blocking). Nothing when none is published or the
// published one is not strictly newer; else the offer the page receives: `rid`,
// `currentVersion`, `version`, `date`, `body`, `rawJson`.
Result<std::optional<support::OrderedJson>> check_for_update(UpdaterState& state);

// One event on the page's progress channel: "Started" (with `contentLength` when
// announced), "Progress" (with `chunkLength`) and "Finished".
using UpdateEventSink = std::function<void(support::OrderedJson event)>;

// Downloads the pending update next to the installed executable, checks its signature
// and only then puts it in place of the installed executable (blocking). On any failure
// the installed executable is left as it was.
Status download_and_install(UpdaterState& state, uint32_t handle, const UpdateEventSink& emit);

}  // namespace tolvane::shell::update
