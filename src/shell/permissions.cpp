// The command gate: reads the access table and decides whether a page may call a command.
#include "shell/permissions.hpp"

namespace tolvane::shell {

namespace {

using support::Json;

// Walks both texts once and returns to the last '*' on a mismatch, so it needs no recursion. The
// whole text must match: "main-*" accepts "main-2" but not "my-main-2".
bool glob_matches(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point for the last '*'.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p, ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; `resume` remembers where in the text its run began.
      star = p++, resume = t;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries again after it. With "*ab" on "aab",
      // 'b' fails against the second 'a', so `resume` goes from 0 to 1 and "ab" then matches the
      // rest.
      p = star + 1, t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so whatever is left of the pattern may only be stars: "ab*" matches "ab",
  // "ab?" does not.
  return p == pattern.size();
}

// Turns "read_file" into "read-file", giving the identifiers "allow-read-file" and
// "deny-read-file".
std::string permission_suffix(std::string_view command) {
  std::string suffix(command);
  for (char& c : suffix) {
    if (c == '_') c = '-';
  }
  return suffix;
}

// `what` opens the error text. One item of another type fails the whole list, and an empty list is
// fine.
Result<std::vector<std::string>> string_list(const Json& value, std::string_view what) {
  if (!value.is_array()) return fail(std::string(what) + " must be a list of texts");
  std::vector<std::string> texts;
  for (const auto& item : value) {
    if (!item.is_string()) return fail(std::string(what) + " must be a list of texts");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Both lists are required: an absent key is read as null, which string_list refuses.
Result<PermissionManifest> read_manifest(const std::string& key, const Json& data) {
  if (!data.is_object()) return fail("manifest " + key + " must be an object");
  auto commands = string_list(data.value("commands", Json()), "commands of " + key);
  if (!commands) return fail(commands.error());
  auto default_set = string_list(data.value("default", Json()), "default set of " + key);
  if (!default_set) return fail(default_set.error());

  PermissionManifest manifest;
  manifest.default_set = std::move(*default_set);
  for (const auto& command : *commands) {
    const std::string suffix = permission_suffix(command);
    // Each permission names just its one command, on the allowed or on the denied side, and leaves
    // the other side empty.
    manifest.permissions["allow-" + suffix] = Permission{{command}, {}};
    manifest.permissions["deny-" + suffix] = Permission{{}, {command}};
  }
  return manifest;
}

// The first pattern that cannot be read fails the whole list, so no grant is built from part of
// its labels.
Result<std::vector<LabelPattern>> read_patterns(const Json& value, std::string_view what) {
  auto texts = string_list(value, what);
  if (!texts) return fail(texts.error());
  std::vector<LabelPattern> patterns;
  for (const auto& text : *texts) {
    auto pattern = parse_label_pattern(text);
    if (!pattern) return fail(pattern.error());
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

Result<CommandGrant> read_grant(const Json& data) {
  if (!data.is_object()) return fail("a command grant must be an object");
  CommandGrant grant;
  const Json context = data.value("context", Json());
  // A missing context is null here and matches neither form, so it ends in the error instead of
  // falling back to the struct's default of local.
  if (context == "local") {
    grant.local = true;
  } else if (context.is_object() && context.contains("remote") && context["remote"].is_string()) {
    grant.local = false;
    grant.remote_url_pattern = context["remote"].get<std::string>();
  } else {
    return fail("a command grant's context must be \"local\" or {\"remote\": pattern}");
  }
  // Windows and web views may each be left out. A grant with neither is accepted here but lets no
  // caller through in grant_passes.
  auto windows = read_patterns(data.value("windows", Json::array()), "window patterns");
  if (!windows) return fail(windows.error());
  auto web_views = read_patterns(data.value("webviews", Json::array()), "web-view patterns");
  if (!web_views) return fail(web_views.error());
  grant.windows = std::move(*windows);
  grant.web_views = std::move(*web_views);
  return grant;
}

Result<std::map<std::string, std::vector<CommandGrant>>> read_grants(const Json& data) {
  if (!data.is_object()) return fail("an access map must be an object");
  std::map<std::string, std::vector<CommandGrant>> grants;
  for (const auto& [key, list] : data.items()) {
    if (!list.is_array()) return fail("the grants of " + key + " must be a list");
    for (const auto& item : list) {
      auto grant = read_grant(item);
      if (!grant) return fail(key + ": " + grant.error());
      // The entry is created with its first grant, so a key with an empty list does not appear in
      // the map. Under "denied" such a key therefore denies nothing; under "allowed" it is refused
      // like an unknown command.
      grants[key].push_back(std::move(*grant));
    }
  }
  return grants;
}

// The kind of page must fit first; after that one matching label is enough, of the web view or of
// the window. A remote grant never serves a local page, even if its URL pattern would match.
bool grant_passes(const CommandGrant& grant, const CallOrigin& origin) {
  const bool context_matches = grant.local ? origin.local_page
                                           : !origin.local_page && glob_matches(grant.remote_url_pattern, origin.page_url);
  if (!context_matches) return false;
  for (const auto& pattern : grant.web_views) {
    if (label_matches(pattern, origin.web_view_label)) return true;
  }
  for (const auto& pattern : grant.windows) {
    if (label_matches(pattern, origin.window_label)) return true;
  }
  return false;
}

}  // namespace

// Only emptiness is checked, as any other text is a usable pattern.
Result<LabelPattern> parse_label_pattern(std::string_view text) {
  if (text.empty()) return fail("a label pattern must not be empty");
  return LabelPattern{std::string(text)};
}

bool label_matches(const LabelPattern& pattern, std::string_view label) { return glob_matches(pattern.text, label); }

Result<PermissionManifests> read_permission_manifests(const Json& manifests) {
  if (!manifests.is_object()) return fail("permission data needs manifests and access");
  PermissionManifests read;
  for (const auto& [key, data] : manifests.items()) {
    auto manifest = read_manifest(key, data);
    if (!manifest) return fail(manifest.error());
    read.emplace(key, std::move(*manifest));
  }
  return read;
}

// Any failure returns before a gate is handed out, so the caller never gets a partly filled one.
Result<CommandGate> build_command_gate(const Json& permission_data) {
  if (!permission_data.is_object()) return fail("permission data must be an object");
  const Json manifests = permission_data.value("manifests", Json());
  const Json access = permission_data.value("access", Json());
  if (!manifests.is_object() || !access.is_object()) return fail("permission data needs manifests and access");

  // The manifests are read only to reject malformed ones; the result is dropped and does not enter
  // the gate.
  if (auto read = read_permission_manifests(manifests); !read) return fail(read.error());
  CommandGate gate;
  // Either map may be absent and then counts as empty. Without "allowed", every plugin command is
  // refused.
  auto allowed = read_grants(access.value("allowed", Json::object()));
  if (!allowed) return fail(allowed.error());
  auto denied = read_grants(access.value("denied", Json::object()));
  if (!denied) return fail(denied.error());
  gate.access.allowed = std::move(*allowed);
  gate.access.denied = std::move(*denied);
  return gate;
}

// Refuses unless a grant passes. Each refusal has the same text, so the caller cannot tell a
// denied command from an unknown one or from a grant that does not fit.
Status check_plugin_command(const CommandGate& gate, std::string_view command, const CallOrigin& origin) {
  const std::string key(command);
  const std::string refusal = "Command " + key + " is not allowed by the access list.";
  // Being listed is enough to deny: the windows and contexts of the denied grants are not looked
  // at, and no allowed grant can override it.
  if (gate.access.denied.contains(key)) return fail(refusal);
  const auto found = gate.access.allowed.find(key);
  if (found == gate.access.allowed.end()) return fail(refusal);
  for (const auto& grant : found->second) {
    if (grant_passes(grant, origin)) return {};
  }
  return fail(refusal);
}

}  // namespace tolvane::shell
