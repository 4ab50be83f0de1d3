// Safe asset keys and the asset URLs answers carry for the address the caller used.
#include "private_server/api/asset_urls.hpp"

#include <array>

namespace tolvane::private_server {

namespace {

// Builds the links to asset files that answers carry and re-points stored ones, so that a caller
// gets links on the host it reached. rewrite_asset_urls walks a JSON value, cuts the key out of
// each link member, checks it and has request_asset_url build a new link from the request's
// headers. No state is kept between calls.
constexpr std::string_view assets_path = "/assets/";
constexpr std::array<std::string_view, 4> url_members = {"logoUrl", "imageUrl", "companyLogoUrl", "originalImageUrl"};

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The accepted characters cover names, IPv4 addresses, bracketed IPv6 addresses and a port, as in
// "[::1]:3584". One other character, such as "/" or "@", rejects the whole value.
bool is_usable_host(std::string_view host) {
  if (host.empty()) return false;
  for (const char c : host) {
    if (!is_ascii_alnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
  }
  return true;
}

bool is_url_member(std::string_view name) {
  for (const auto member : url_members) {
    if (name == member) return true;
  }
  return false;
}

}  // namespace

bool is_safe_asset_key(std::string_view key) {
  if (key.empty() || key.find("..") != std::string_view::npos) return false;
  for (const char c : key) {
    if (!is_ascii_alnum(c) && c != '-' && c != '.') return false;
  }
  return true;
}

// The result is a view into `url` and must not outlive it. It runs to the end of the text:
// "/assets/a.png?v=2" gives "a.png?v=2", which is_safe_asset_key then refuses because of the "?".
std::optional<std::string_view> asset_key_in_url(std::string_view url) {
  const size_t at = url.find(assets_path);
  if (at == std::string_view::npos) return std::nullopt;
  return url.substr(at + assets_path.size());
}

std::string asset_host_address(const Headers& headers) {
  const auto host = headers.get("host");
  return std::string(host && is_usable_host(*host) ? *host : fallback_host_address);
}

std::string request_asset_url(const Headers& headers, std::string_view key) {
  return "http://" + asset_host_address(headers) + std::string(assets_path) + std::string(key);
}

void rewrite_asset_urls(support::Json& value, const Headers& headers) {
  if (value.is_array()) {
    for (auto& element : value) rewrite_asset_urls(element, headers);
    return;
  }
  if (!value.is_object()) return;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (is_url_member(member.key()) && member->is_string()) {
      // The key views the member's own string, so the new URL has to be complete before the
      // assignment replaces that string.
      const auto key = asset_key_in_url(member->get_ref<const std::string&>());
      if (key && is_safe_asset_key(*key)) {
        *member = request_asset_url(headers, std::string(*key));
        continue;
      }
    }
    // A link that was not re-pointed also lands here and stays as it is, since the call returns at
    // once for anything but an array or object.
    rewrite_asset_urls(*member, headers);
  }
}

}  // namespace tolvane::private_server
