// Stores and deletes general cheques.
#include "private_server/api/general_cheques.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

// Saves and deletes share this record type, so a delete looks where a save stored. A save fills in
// defaults and requires a text chequebookId; a body failing either step returns its error before
// the database is touched.
constexpr std::string_view general_cheque_type = "general-cheque";

}  // namespace

HandlerResult save_general_cheque(const ApiState& state, support::Json body) {
  auto record = with_resource_defaults(std::move(body), "id");
  if (!record) return std::unexpected(std::move(record.error()));
  auto chequebook_id = string_field(*record, "chequebookId");
  if (!chequebook_id) return std::unexpected(std::move(chequebook_id.error()));
  const std::string id = field_str(*record, "id");
  // The chequebook id also goes in beside the payload, in the argument that save_chequebook leaves
  // as nullopt.
  if (auto stored = state.database.upsert_resource(general_cheque_type, id, *chequebook_id, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"cheque", std::move(*record)}};
}

HandlerResult delete_general_cheque(const ApiState& state, support::Json body) {
  return delete_named_record(state, body, "generalChequeId", general_cheque_type);
}

}  // namespace tolvane::private_server
