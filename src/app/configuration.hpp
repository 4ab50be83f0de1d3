#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_assets.hpp"
#include "shell/permissions.hpp"
#include "shell/shell.hpp"
#include "support/semantic_version.hpp"
#include "support/result.hpp"

namespace tolvane::app {

using support::SemanticVersion;

// The self-update facility's settings; the facility replaces "{{target}}" and "{{arch}}"
// in the endpoint with this build's platform names.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string target;
  std::string arch;
  std::string pubkey;  // base64 of a minisign public key file
  std::string development_pubkey;  // the key of config/app.json, which release builds refuse
  std::string windows_install_mode;
};

struct PackageInformation {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
};

// The fixed record start-up builds once and hands to the shell.
struct ApplicationConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; names the per-user data folders
  std::vector<shell::WindowSettings> windows;  // exactly one, "main"
  UpdaterSettings updater;
  PackageInformation package;
  std::span<const shell::EmbeddedAsset> assets;
  shell::CommandGate gate;
};

// The configuration data of config/, as compiled into the program.
struct ConfigurationSources {
  std::string_view product_json;
  std::string_view app_json;
  std::string_view permissions_json;
  // The build setting TOLVANE_UPDATE_PUBKEY; empty keeps the development key of app.json.
  std::string_view release_update_pubkey;
};

ConfigurationSources built_in_configuration_sources();

Result<ApplicationConfiguration> build_configuration(std::span<const shell::EmbeddedAsset> assets,
                                                     const ConfigurationSources& sources);

}  // namespace tolvane::app
