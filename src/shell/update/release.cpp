// Reads a release from the update server's answer and expands the endpoint's placeholders.
#include "shell/update/release.hpp"

namespace tolvane::shell::update {

namespace {

using support::Json;

// Builds the address to ask for a release and turns the JSON answer into a Release. The caller
// expands an endpoint first, fetches it, then passes the parsed record here with the same platform
// names. Reading stops at the first required value that is absent or unusable and returns an error
// naming it.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a value containing its own placeholder cannot
  // loop forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::optional<std::string> text_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  // A value of another type counts as absent: a numeric `notes` is dropped silently, while a
  // numeric `version` leads to the `name` fallback.
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::string expand_endpoint(std::string_view endpoint, const PlatformNames& names) {
  std::string url(endpoint);
  replace_all(url, "{{target}}", names.target);
  replace_all(url, "{{arch}}", names.arch);
  replace_all(url, "{{current_version}}", names.current_version);
  replace_all(url, "{{bundle_type}}", "");
  return url;
}

Result<Release> read_release(const Json& record, const PlatformNames& names) {
  if (!record.is_object()) return fail("the release record is not a JSON object");
  Release release;
  auto version = text_member(record, "version");
  if (!version) version = text_member(record, "name");
  if (!version) return fail("the release record has no version");
  std::string_view bare = *version;
  // Just one "v" is removed: "v1.2.3" becomes "1.2.3". `bare` points into `version`, which must
  // stay unchanged while it is used.
  if (bare.starts_with('v')) bare.remove_prefix(1);
  auto semantic = support::parse_semantic_version(bare);
  if (!semantic) return fail("the release record's version " + semantic.error());
  release.version = std::string(bare);
  release.semantic = std::move(*semantic);
  release.notes = text_member(record, "notes");
  release.pub_date = text_member(record, "pub_date");

  const std::string platform = names.target + "-" + names.arch;
  const Json* source = &record;
  // Once `platforms` exists, it alone decides. A record without an entry such as "linux-x86_64" is
  // an error, even if a top-level `url` is present.
  if (const auto platforms = record.find("platforms"); platforms != record.end()) {
    if (!platforms->is_object() || !platforms->contains(platform))
      return fail("the release has no download for " + platform);
    source = &(*platforms)[platform];
    if (!source->is_object()) return fail("the release's entry for " + platform + " is not an object");
  }
  auto url = text_member(*source, "url");
  auto signature = text_member(*source, "signature");
  if (!url || url->empty()) return fail("the release for " + platform + " has no download address");
  if (!signature || signature->empty()) return fail("the release for " + platform + " has no signature");
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  release.raw = record;
  return release;
}

}  // namespace tolvane::shell::update
