// Serves the remote catalog's images and tells whether they are all in place.
#include "private_server/api/catalog_assets.hpp"

#include <array>

#include "private_server/api/asset_files.hpp"
#include "private_server/api/asset_urls.hpp"
#include "private_server/api/query_members.hpp"
#include "private_server/api/workstation_gate.hpp"

namespace tolvane::private_server {

namespace {

// Answers two questions about the catalog's images: where the local copy of one is, and whether
// the whole set is present. get_catalog_asset goes from a catalog key to a stored record, from
// there to a file name in the assets folder, and then to a link on the caller's host.
// get_catalog_status applies resource_asset_is_ready to the images of the stored banks and
// templates. Both check the caller's registration before they touch the database, and neither
// keeps a result between calls.
constexpr std::array<std::string_view, 3> catalog_prefixes = {"marrowbeckfern/banks/", "marrowbeckfern/cheques/",
                                                               "marrowbeckfern/cheque-templates/"};

// The pointer leads into `record` and is valid only while that record lives unchanged. A
// non-object, an absent member and a non-text member all give null.
const support::Json* text_member(const support::Json& record, std::string_view name) {
  if (!record.is_object()) return nullptr;
  const auto member = record.find(name);
  return member != record.end() && member->is_string() ? &*member : nullptr;
}

// Whether every record has each of its keyed images in the folder.
bool all_ready(const std::filesystem::path& assets_folder, const std::vector<SharedJson>& records,
               std::initializer_list<std::pair<std::string_view, std::string_view>> images) {
  // Stops at the first missing image. An empty list counts as ready, so the caller must test for
  // that itself.
  for (const auto& record : records) {
    for (const auto& [key_member, url_member] : images) {
      if (!resource_asset_is_ready(assets_folder, *record, key_member, url_member)) return false;
    }
  }
  return true;
}

}  // namespace

bool is_catalog_key(std::string_view key) {
  // Stored as a record id: capped as asset keys are.
  if (key.size() > max_file_name_bytes) return false;
  if (key.find("..") != std::string_view::npos || key.starts_with('/')) return false;
  for (const auto prefix : catalog_prefixes) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

Result<CatalogAssetQuery> decode_catalog_asset_query(const QueryPairs& pairs) {
  auto key = required_query_member(pairs, "key");
  if (!key) return fail(key.error());
  return CatalogAssetQuery{std::move(*key)};
}

HandlerResult get_catalog_asset(const ApiState& state, const Headers& headers, CatalogAssetQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  if (!is_catalog_key(query.key)) return api_error(400, "Invalid catalog asset key.");
  auto record = state.database.get_resource("catalog-asset", query.key);
  if (!record) return api_error(500, record.error());
  // An unknown key, a record without a text "key" and a file that is gone all give this same
  // answer; only a failed database read is an error.
  const support::Json not_found = {{"found", false}};
  if (!*record) return not_found;
  // The file is named by the record's own "key", not by the key asked for: a catalog key holds
  // "/", which no safe asset key may.
  const support::Json* key = text_member(**record, "key");
  if (!key) return not_found;
  const std::string& asset_key = key->get_ref<const std::string&>();
  if (!asset_file_exists(state.assets_folder, asset_key)) return not_found;
  return support::Json{{"found", true},
                       {"upload", {{"key", asset_key}, {"url", request_asset_url(headers, asset_key)}}}};
}

HandlerResult get_catalog_status(const ApiState& state, const Headers& headers) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  auto banks = state.database.list_resources("bank");
  if (!banks) return api_error(500, banks.error());
  auto templates = state.database.list_resources("template");
  if (!templates) return api_error(500, templates.error());
  // The emptiness tests come first because all_ready is true for an empty list; without them a
  // host with nothing stored yet would report ready.
  const bool ready = !banks->empty() && !templates->empty() &&
                     all_ready(state.assets_folder, *banks, {{"logoKey", "logoUrl"}}) &&
                     all_ready(state.assets_folder, *templates,
                               {{"imageKey", "imageUrl"}, {"originalImageKey", "originalImageUrl"}});
  return support::Json{{"ready", ready}};
}

bool resource_asset_is_ready(const std::filesystem::path& assets_folder, const support::Json& record,
                             std::string_view key_member, std::string_view url_member) {
  if (!text_member(record, key_member)) return true;
  const support::Json* url = text_member(record, url_member);
  if (!url) return false;
  const auto key = asset_key_in_url(url->get_ref<const std::string&>());
  // asset_file_exists also refuses unsafe names, so a URL with a query after the file name counts
  // as not ready.
  return key && asset_file_exists(assets_folder, *key);
}

}  // namespace tolvane::private_server
