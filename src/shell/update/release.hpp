#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"
#include "support/semantic_version.hpp"

namespace tolvane::shell::update {

// This build's names for the endpoint's placeholders.
struct PlatformNames {
  std::string target;  // "linux"
  std::string arch;    // "x86_64"
  std::string current_version;
};

// Replaces "{{target}}", "{{arch}}", "{{current_version}}" and "{{bundle_type}}" (this
// build has no bundle kind, so it becomes the empty text).
std::string expand_endpoint(std::string_view endpoint, const PlatformNames& names);

// A published release for this platform.
struct Release {
  std::string version;
  support::SemanticVersion semantic;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  support::Json raw;
};

// Reads the endpoint's release record: `version` (or `name`, a leading "v" allowed),
// optional `notes` and `pub_date`, and `url` with `signature` either under
// `platforms["<target>-<arch>"]` or at the top level.
Result<Release> read_release(const support::Json& record, const PlatformNames& names);

}  // namespace tolvane::shell::update
