#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tolvane::support {

// A semantic version "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]"; build metadata is read
// and ignored, as precedence ignores it.
struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: numbers first, then a release above any of its pre-releases, then the
// pre-release identifiers one by one (numeric below alphanumeric, numbers by value).
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace tolvane::support
