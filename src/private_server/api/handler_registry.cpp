// Binds every route-table handler name to its handler.
#include "private_server/api/handler_registry.hpp"

#include "private_server/api/account.hpp"
#include "private_server/api/banks.hpp"
#include "private_server/api/catalog_assets.hpp"
#include "private_server/api/cheque_job_list.hpp"
#include "private_server/api/cheque_jobs.hpp"
#include "private_server/api/chequebooks.hpp"
#include "private_server/api/general_cheque_list.hpp"
#include "private_server/api/general_cheques.hpp"
#include "private_server/api/host_setup.hpp"
#include "private_server/api/pairing.hpp"
#include "private_server/api/payees.hpp"
#include "private_server/api/template_overrides.hpp"
#include "private_server/api/templates.hpp"
#include "private_server/api/uploads.hpp"
#include "private_server/api/workstation_gate.hpp"

namespace tolvane::private_server {

// Fills an empty table with one Handler per route name and returns it by value. The wrapper chosen
// on a line fixes what its function receives: headers, a decoded query, a JSON body or a path
// segment. Names are plain string keys, so they must match the route table exactly, and assigning
// the same name twice would silently keep only the later handler.
HandlerTable registered_handlers() {
  HandlerTable handlers;
  // One line per handler, named as in the route table, for example:
  //   handlers["list_banks"] = headers_handler(list_banks);
  handlers["set_up_host"] = set_up_host_handler();
  handlers["pair_workstation"] = json_handler(pair_workstation);
  handlers["validate"] = headers_handler(validate);
  handlers["update_account"] = update_account_handler();
  handlers["get_catalog_status"] = headers_handler(get_catalog_status);
  // The query type is spelled out because a plain function does not let the template deduce it
  // through std::function. Outcome stays at its default, HandlerResult.
  handlers["get_catalog_asset"] = query_handler<CatalogAssetQuery>(decode_catalog_asset_query, get_catalog_asset);
  handlers["upload_image"] = upload_image_handler();
  handlers["delete_upload"] = gated_json_handler(delete_upload);
  handlers["get_asset"] = segment_handler(get_asset);
  handlers["list_banks"] = headers_handler(list_banks);
  handlers["create_bank"] = gated_json_handler(create_bank);
  handlers["update_bank"] = gated_json_handler(update_bank);
  handlers["delete_bank"] = gated_peer_json_handler(delete_bank);
  handlers["list_templates"] = query_handler<BankQuery>(decode_bank_query, list_templates);
  handlers["save_template"] = gated_peer_json_handler(save_template);
  handlers["delete_template"] = gated_peer_json_handler(delete_template);
  handlers["get_override"] = query_handler<TemplateQuery>(decode_template_query, get_override);
  handlers["save_override"] = gated_json_handler(save_override);
  handlers["delete_override"] = gated_json_handler(delete_override);
  handlers["list_payees"] = headers_handler(list_payees);
  handlers["create_payee"] = gated_json_handler(create_payee);
  handlers["update_payee"] = gated_json_handler(update_payee);
  handlers["delete_payee"] = gated_json_handler(delete_payee);
  handlers["list_chequebooks"] = headers_handler(list_chequebooks);
  // The gated wrapper takes functions of both shapes: save_chequebook also wants the headers,
  // while delete_chequebook on the next line takes only state and body.
  handlers["save_chequebook"] = gated_json_handler(save_chequebook);
  handlers["delete_chequebook"] = gated_json_handler(delete_chequebook);
  // TextResult has to be named here: the body parameter is a non-deduced type, so the default
  // HandlerResult would be assumed and this function, which returns finished JSON text, would not
  // fit.
  handlers["list_general_cheques"] = query_handler<GeneralChequeQuery, TextResult>(decode_general_cheque_query, list_general_cheques);
  handlers["save_general_cheque"] = gated_json_handler(save_general_cheque);
  handlers["delete_general_cheque"] = gated_json_handler(delete_general_cheque);
  handlers["list_cheque_jobs"] = query_handler<ChequeJobQuery, TextResult>(decode_cheque_job_query, list_cheque_jobs);
  handlers["create_cheque_job"] = gated_json_handler(create_cheque_job);
  handlers["delete_cheque_job"] = gated_json_handler(delete_cheque_job);
  // The function's return type picks the headers_handler overload: list_vouchers returns a
  // TextResult, list_chequebooks a HandlerResult.
  handlers["list_vouchers"] = headers_handler(list_vouchers);
  handlers["create_voucher"] = gated_json_handler(create_voucher);
  return handlers;
}

}  // namespace tolvane::private_server
