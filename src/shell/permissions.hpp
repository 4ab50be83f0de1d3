#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::shell {

// A window or web-view label pattern: '*' matches any run of characters, '?' one
// character, anything else itself.
struct LabelPattern {
  std::string text;
};

Result<LabelPattern> parse_label_pattern(std::string_view text);
bool label_matches(const LabelPattern& pattern, std::string_view label);

struct Permission {
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

// One plugin's (or core area's) catalogue: for every command C, "allow-C" and "deny-C"
// with underscores written as hyphens.
struct PermissionManifest {
  std::vector<std::string> default_set;  // permission identifiers, or "<manifest>:default"
  std::map<std::string, Permission> permissions;
};

struct CommandGrant {
  bool local = true;               // the application's own pages; else a remote URL pattern
  std::string remote_url_pattern;  // used only when not local
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> web_views;
};

struct AccessTable {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // "plugin:<plugin>|<command>"
  std::map<std::string, std::vector<CommandGrant>> denied;
};

using PermissionManifests = std::map<std::string, PermissionManifest>;

// Built once from the configuration; never changes afterwards, so reads need no lock.
struct CommandGate {
  AccessTable access;
};

// Who is calling: the window and web view labels and the page the call came from.
struct CallOrigin {
  std::string window_label;
  std::string web_view_label;
  bool local_page = false;  // served by the shell from its embedded assets
  std::string page_url;
};

// Reads the "manifests" object of the permission data, keyed by manifest key.
Result<PermissionManifests> read_permission_manifests(const support::Json& manifests);

// Checks the manifests and reads the resolved access table from the configuration's
// permission data; only the access table decides calls.
Result<CommandGate> build_command_gate(const support::Json& permission_data);

// Whether a plugin command ("plugin:<plugin>|<command>") may run for this caller; the
// refusal text names the command.
Status check_plugin_command(const CommandGate& gate, std::string_view command, const CallOrigin& origin);

}  // namespace tolvane::shell
