// Every route of the Private host: its path, methods and handler names.
#include "private_server/server/route_table.hpp"

#include <array>

namespace tolvane::private_server {

namespace {

using boost::beast::http::verb;

// Holds the routes as constant data: one array of methods per resource, and a table that ties
// paths to those arrays. build_router walks the table once, looks each handler name up and leaves
// out a method whose name is not found, so a misspelt name removes the method without an error.
// Both health paths share this array, and build_router supplies its handler itself.
constexpr std::array<RouteMethod, 1> health{{{verb::get, "health"}}};
constexpr std::array<RouteMethod, 1> activate{{{verb::post, "set_up_host"}}};
constexpr std::array<RouteMethod, 1> pair{{{verb::post, "pair_workstation"}}};
constexpr std::array<RouteMethod, 1> catalog_status{{{verb::get, "get_catalog_status"}}};
constexpr std::array<RouteMethod, 1> catalog_asset{{{verb::get, "get_catalog_asset"}}};
constexpr std::array<RouteMethod, 1> validate{{{verb::get, "validate"}}};
constexpr std::array<RouteMethod, 1> account{{{verb::put, "update_account"}}};
// The order here is the order in the Allow text: these four give "GET,HEAD,POST,PUT,DELETE".
constexpr std::array<RouteMethod, 4> banks{{{verb::get, "list_banks"},
                                            {verb::post, "create_bank"},
                                            {verb::put, "update_bank"},
                                            {verb::delete_, "delete_bank"}}};
// POST and PUT name the same handler, so creating and replacing a template run the same code;
// chequebooks and general cheques do likewise.
constexpr std::array<RouteMethod, 4> templates{{{verb::get, "list_templates"},
                                                {verb::post, "save_template"},
                                                {verb::put, "save_template"},
                                                {verb::delete_, "delete_template"}}};
constexpr std::array<RouteMethod, 4> payees{{{verb::get, "list_payees"},
                                             {verb::post, "create_payee"},
                                             {verb::put, "update_payee"},
                                             {verb::delete_, "delete_payee"}}};
constexpr std::array<RouteMethod, 4> chequebooks{{{verb::get, "list_chequebooks"},
                                                  {verb::post, "save_chequebook"},
                                                  {verb::put, "save_chequebook"},
                                                  {verb::delete_, "delete_chequebook"}}};
constexpr std::array<RouteMethod, 4> general_cheques{{{verb::get, "list_general_cheques"},
                                                      {verb::post, "save_general_cheque"},
                                                      {verb::put, "save_general_cheque"},
                                                      {verb::delete_, "delete_general_cheque"}}};
// No PUT here: a PUT to this path matches the route but finds no handler.
constexpr std::array<RouteMethod, 3> cheque_jobs{{{verb::get, "list_cheque_jobs"},
                                                  {verb::post, "create_cheque_job"},
                                                  {verb::delete_, "delete_cheque_job"}}};
constexpr std::array<RouteMethod, 2> vouchers{{{verb::get, "list_vouchers"}, {verb::post, "create_voucher"}}};
constexpr std::array<RouteMethod, 3> overrides{{{verb::get, "get_override"},
                                                {verb::put, "save_override"},
                                                {verb::delete_, "delete_override"}}};
constexpr std::array<RouteMethod, 1> upload_image{{{verb::post, "upload_image"}}};
// Deletion is asked for with POST on a path of its own, not with the DELETE method.
constexpr std::array<RouteMethod, 1> delete_upload{{{verb::post, "delete_upload"}}};
constexpr std::array<RouteMethod, 1> asset{{{verb::get, "get_asset"}}};

// The router takes the first entry whose path fits, so an entry that repeats an earlier path would
// not be reached. "{file_name}" must end its path, since the router looks for it only there and
// compares other paths as plain text. Keep the count in step with the list: too many entries do
// not compile, while too few leave blank ones that have no methods and are skipped.
constexpr std::array<RouteEntry, 19> table{{
    {"/health", health},
    {"/api/private/health", health},
    {"/api/private/activate", activate},
    {"/api/private/pair", pair},
    {"/api/private/catalog-status", catalog_status},
    {"/api/private/catalog-asset", catalog_asset},
    {"/api/app/validate", validate},
    {"/api/app/account", account},
    {"/api/app/banks", banks},
    {"/api/app/cheque-templates", templates},
    {"/api/app/payees", payees},
    {"/api/app/chequebooks", chequebooks},
    {"/api/app/general-cheques", general_cheques},
    {"/api/app/cheque-jobs", cheque_jobs},
    {"/api/app/payment-vouchers", vouchers},
    {"/api/app/template-overrides", overrides},
    {"/api/app/uploads/image", upload_image},
    {"/api/app/uploads/delete", delete_upload},
    {"/assets/{file_name}", asset},
}};

}  // namespace

// The span and the views inside it point at static data, so they stay valid for the whole run.
std::span<const RouteEntry> route_table() { return table; }

}  // namespace tolvane::private_server
