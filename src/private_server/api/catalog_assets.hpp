#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The key of an image of the remote catalog: under "marrowbeckfern/banks/",
// "marrowbeckfern/cheques/" or "marrowbeckfern/cheque-templates/", never holding "..", and at
// most 255 bytes long like an asset key.
bool is_catalog_key(std::string_view key);

// The query of GET /api/private/catalog-asset: `key` exactly once.
struct CatalogAssetQuery {
  std::string key;
};
Result<CatalogAssetQuery> decode_catalog_asset_query(const QueryPairs& pairs);

// GET /api/private/catalog-asset: the host's copy of one catalog image, if it still has it.
HandlerResult get_catalog_asset(const ApiState& state, const Headers& headers, CatalogAssetQuery query);

// GET /api/private/catalog-status: ready once there are banks and templates and every
// image they name by key is a file of the assets folder.
HandlerResult get_catalog_status(const ApiState& state, const Headers& headers);

// Whether one image of a record is here: a record without a text key member names no local
// image; otherwise its URL member must point at an existing file of the assets folder.
bool resource_asset_is_ready(const std::filesystem::path& assets_folder, const support::Json& record,
                             std::string_view key_member, std::string_view url_member);

}  // namespace tolvane::private_server
