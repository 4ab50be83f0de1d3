#include "private_server/api/handler_registry.hpp"

#include "private_server/api/account.hpp"
#include "private_server/api/catalog_assets.hpp"
#include "private_server/api/host_setup.hpp"
#include "private_server/api/pairing.hpp"
#include "private_server/api/uploads.hpp"

namespace tolvane::private_server {

HandlerTable registered_handlers() {
  HandlerTable handlers;
  // One line per handler, named as in the route table, for example:
  //   handlers["list_banks"] = headers_handler(list_banks);
  handlers["set_up_host"] = set_up_host_handler();
  handlers["pair_workstation"] = json_handler(pair_workstation);
  handlers["validate"] = headers_handler(validate);
  handlers["update_account"] = json_handler(update_account);
  handlers["get_catalog_status"] = headers_handler(get_catalog_status);
  handlers["get_catalog_asset"] = query_handler<CatalogAssetQuery>(decode_catalog_asset_query, get_catalog_asset);
  handlers["upload_image"] = upload_image_handler();
  handlers["delete_upload"] = json_handler(delete_upload);
  handlers["get_asset"] = segment_handler(get_asset);
  return handlers;
}

}  // namespace tolvane::private_server
