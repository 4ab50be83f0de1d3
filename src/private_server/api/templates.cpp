// The cheque-template routes: list by bank, save and delete.
#include "private_server/api/templates.hpp"

#include "private_server/api/asset_urls.hpp"
#include "private_server/api/safety_password_guard.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

// Lists, stores and deletes template records, each kept under its id with its bankId beside it so
// that a list can be taken per bank. list_templates checks its caller itself, while the two write
// handlers are given an already admitted caller and ask for the safety password before they read
// anything else from the body. URLs are adapted to the caller only when listing; saving does not
// rewrite them.
constexpr std::string_view template_type = "template";

}  // namespace

HandlerResult list_templates(const ApiState& state, const Headers& headers, BankQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  auto templates = state.database.list_resources(template_type, query.bank_id);
  if (!templates) return api_error(500, templates.error());
  support::Json list = support::Json::array();
  for (const auto& stored : *templates) {
    // The URLs are rewritten on a copy, so the listed record keeps its stored ones and one
    // caller's address does not reach another's answer.
    support::Json record = *stored;
    rewrite_asset_urls(record, headers);
    list.push_back(std::move(record));
  }
  return support::Json{{"templates", std::move(list)}};
}

HandlerResult save_template(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                            const Headers& headers, support::Json body) {
  // The safety password is checked against the profile the caller's check read.
  if (auto allowed = guard_safety_password(state, peer, headers, caller.profile, body); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  // An edit names its template by templateId alone.
  if (body.contains("templateId") && !body.contains("id")) body["id"] = body["templateId"];
  // By now a body with only templateId "t1" also has id "t1", so the upsert below replaces record
  // t1. When both members are present, id decides.
  auto record = with_resource_defaults(std::move(body), "id", "user");
  if (!record) return std::unexpected(std::move(record.error()));
  auto bank_id = string_field(*record, "bankId");
  // A bad bankId ends the request before anything is written; list_templates finds templates by
  // this value.
  if (!bank_id) return std::unexpected(std::move(bank_id.error()));
  const std::string id = (*record)["id"].get<std::string>();
  if (auto stored = state.database.upsert_resource(template_type, id, *bank_id, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"template", std::move(*record)}};
}

HandlerResult delete_template(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                              const Headers& headers, support::Json body) {
  // The safety password is checked against the profile the caller's check read.
  if (auto allowed = guard_safety_password(state, peer, headers, caller.profile, body); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  // Read only after the password check, so a refused password is reported ahead of a bad
  // templateId.
  auto template_id = string_field(body, "templateId");
  if (!template_id) return std::unexpected(std::move(template_id.error()));
  if (auto deleted = state.database.delete_template_cascade(*template_id); !deleted) {
    return api_error(500, deleted.error());
  }
  return support::Json{{"success", true}};
}

}  // namespace tolvane::private_server
