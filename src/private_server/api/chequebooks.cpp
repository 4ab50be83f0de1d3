// The chequebook routes: list with their current banks and templates, save, delete.
#include "private_server/api/chequebooks.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "private_server/api/asset_urls.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

constexpr std::string_view chequebook_type = "chequebook";

// Records of one type by their id, for naming them from many chequebooks.
using RecordsById = std::map<std::string, SharedJson, std::less<>>;

ApiResult<RecordsById> records_by_id(const ApiState& state, std::string_view type) {
  auto records = state.database.list_resources(type);
  if (!records) return api_error(500, records.error());
  RecordsById by_id;
  for (auto& record : *records) {
    std::string id = field_str(*record, "id");
    by_id.try_emplace(std::move(id), std::move(record));
  }
  return by_id;
}

const support::Json* record_named(const RecordsById& records, std::string_view id) {
  const auto found = records.find(id);
  return found == records.end() ? nullptr : found->second.get();
}

// The pages draw a chequebook from its bank and template by their ids; the current
// records are joined in on the way out and never stored with it, so a copy a client sent
// (or one stored before) never stands in for a record that changed or is gone.
void attach_bank_and_template(support::Json& chequebook, const support::Json* bank,
                              const support::Json* cheque_template) {
  if (!chequebook.is_object()) return;
  chequebook.erase("bank");
  chequebook.erase("template");
  if (bank) chequebook["bank"] = *bank;
  if (cheque_template) chequebook["template"] = *cheque_template;
}

// The saved chequebook as it will be listed. The save has already happened, so a failed
// look-up only leaves the reply without the joined records.
support::Json with_current_bank_and_template(const ApiState& state, const Headers& headers,
                                             support::Json chequebook) {
  const auto lookup = [&](std::string_view type, std::string_view key) -> std::optional<support::Json> {
    auto record = state.database.get_resource(type, field_str(chequebook, key));
    if (!record || !*record) return std::nullopt;
    rewrite_asset_urls(**record, headers);
    return std::move(**record);
  };
  const auto bank = lookup("bank", "bankId");
  const auto cheque_template = lookup("template", "templateId");
  attach_bank_and_template(chequebook, bank ? &*bank : nullptr, cheque_template ? &*cheque_template : nullptr);
  return chequebook;
}

}  // namespace

HandlerResult list_chequebooks(const ApiState& state, const Headers& headers) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  auto chequebooks = state.database.list_resources(chequebook_type);
  if (!chequebooks) return api_error(500, chequebooks.error());
  auto banks = records_by_id(state, "bank");
  if (!banks) return std::unexpected(std::move(banks.error()));
  auto templates = records_by_id(state, "template");
  if (!templates) return std::unexpected(std::move(templates.error()));

  support::Json list = support::Json::array();
  for (const auto& stored : *chequebooks) {
    support::Json chequebook = *stored;
    attach_bank_and_template(chequebook, record_named(*banks, field_str(chequebook, "bankId")),
                             record_named(*templates, field_str(chequebook, "templateId")));
    rewrite_asset_urls(chequebook, headers);
    list.push_back(std::move(chequebook));
  }
  return support::Json{{"chequebooks", std::move(list)}};
}

HandlerResult save_chequebook(const ApiState& state, const Headers& headers, support::Json body) {
  // An update names its chequebook by chequebookId, which stays in the record as sent.
  if (body.is_object()) {
    const auto chequebook_id = body.find("chequebookId");
    if (chequebook_id != body.end() && chequebook_id->is_string()) body["id"] = *chequebook_id;
  }
  auto record = with_resource_defaults(std::move(body), "id");
  if (!record) return std::unexpected(std::move(record.error()));
  for (const std::string_view required : {"bankId", "templateId"}) {
    if (auto value = string_field(*record, required); !value) return std::unexpected(std::move(value.error()));
  }
  const std::string id = field_str(*record, "id");
  record->erase("bank");
  record->erase("template");
  if (auto stored = state.database.upsert_resource(chequebook_type, id, std::nullopt, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"chequebook", with_current_bank_and_template(state, headers, std::move(*record))}};
}

HandlerResult delete_chequebook(const ApiState& state, support::Json body) {
  return delete_named_record(state, body, "chequebookId", chequebook_type);
}

}  // namespace tolvane::private_server
