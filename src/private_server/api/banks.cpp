// The bank routes: list, create, update and delete.
#include "private_server/api/banks.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "private_server/api/asset_urls.hpp"
#include "private_server/api/safety_password_guard.hpp"
#include "private_server/api/stored_answers.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

constexpr std::string_view bank_type = "bank";
constexpr std::string_view template_type = "template";
// The only members an update may change.
constexpr std::array<std::string_view, 4> editable_members = {"name", "description", "logoUrl", "logoKey"};

// A bank, or a template, that a user made here rather than one from the catalog.
bool is_user_record(const support::Json& record) {
  if (!record.is_object()) return false;
  const auto source = record.find("source");
  return source != record.end() && source->is_string() && source->get_ref<const std::string&>() == "user";
}

struct TemplateCounts {
  int64_t all = 0;
  int64_t custom = 0;  // made by a user
};
using CountsByBank = std::map<std::string, TemplateCounts, std::less<>>;

// Templates by the bank they are stored under, worked out once per version of the list.
std::shared_ptr<const CountsByBank> counts_by_bank(const StoredList& templates) {
  return templates.memo.remembered<CountsByBank>("template counts by bank", [&] {
    CountsByBank counts;
    for (const auto& record : templates.records) {
      if (!record->parent_id) continue;
      TemplateCounts& bank = counts[*record->parent_id];
      ++bank.all;
      const auto payload = support::parse_json(record->text);
      if (payload && is_user_record(*payload)) ++bank.custom;
    }
    return counts;
  });
}

// The bank's answer text with the counts its stored templates give, whatever the record
// holds: they are set to 0 at creation and nothing writes them later. Kept with the record
// for the caller's address and these counts.
std::string bank_answer_text(const StoredRecord& bank, TemplateCounts counts, const Headers& headers) {
  const std::string name = "answer for " + asset_host_address(headers) + " counting " + std::to_string(counts.all) +
                           "/" + std::to_string(counts.custom);
  return *bank.memo.remembered<std::string>(name, [&] {
    auto payload = support::parse_json(bank.text);
    if (!payload || !payload->is_object()) return record_answer_text(bank, headers);
    (*payload)["templateCount"] = counts.all;
    (*payload)["customTemplateCount"] = counts.custom;
    rewrite_asset_urls(*payload, headers);
    return support::to_compact_json(*payload);
  });
}

}  // namespace

TextResult list_banks(const ApiState& state, const Headers& headers) {
  if (auto caller = authorized_registration(state, headers); !caller) return std::unexpected(caller.error());
  auto banks = state.database.stored_resources(bank_type);
  if (!banks) return api_error(500, banks.error());
  auto templates = state.database.stored_resources(template_type);
  if (!templates) return api_error(500, templates.error());
  const auto counts = counts_by_bank(**templates);
  std::string out = R"({"banks":[)";
  const auto& records = (*banks)->records;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    const auto found = counts->find(records[i]->id);
    out += bank_answer_text(*records[i], found == counts->end() ? TemplateCounts{} : found->second, headers);
  }
  return JsonText{out + "]}"};
}

HandlerResult create_bank(const ApiState& state, support::Json body) {
  if (!body.is_object()) return api_error(400, "A JSON object is required.");
  // A new bank is always an active user bank with no templates yet, whatever was sent.
  body["active"] = true;
  body["isUserBank"] = true;
  body["templateCount"] = 0;
  body["customTemplateCount"] = 0;
  if (!body.contains("sortOrder")) body["sortOrder"] = 0;
  auto bank = with_resource_defaults(std::move(body), "id", "user");
  if (!bank) return std::unexpected(std::move(bank.error()));
  const std::string id = (*bank)["id"].get<std::string>();
  if (auto stored = state.database.upsert_resource(bank_type, id, std::nullopt, *bank); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"bank", std::move(*bank)}};
}

HandlerResult update_bank(const ApiState& state, support::Json body) {
  auto id = string_field(body, "id");
  if (!id) return std::unexpected(std::move(id.error()));
  auto stored = state.database.get_resource(bank_type, *id);
  if (!stored) return api_error(500, stored.error());
  if (!*stored) return api_error(404, "Bank not found.");
  support::Json bank = std::move(**stored);
  if (!is_user_record(bank)) return api_error(403, "Catalog banks cannot be edited.");

  for (const auto member : editable_members) {
    const auto sent = body.find(member);
    if (sent != body.end()) bank[std::string(member)] = *sent;
  }
  bank["updatedAt"] = now_iso();
  if (auto saved = state.database.upsert_resource(bank_type, *id, std::nullopt, bank); !saved) {
    return api_error(500, saved.error());
  }
  return support::Json{{"bank", std::move(bank)}};
}

HandlerResult delete_bank(const ApiState& state, const AdmittedCaller& caller, const PeerAddress& peer,
                          const Headers& headers, support::Json body) {
  auto bank_id = string_field(body, "bankId");
  if (!bank_id) return std::unexpected(std::move(bank_id.error()));
  // Deleting a bank deletes its templates: that needs the safety password as a template
  // delete does.
  auto templates = state.database.list_resources(template_type, *bank_id);
  if (!templates) return api_error(500, templates.error());
  if (!templates->empty()) {
    if (auto allowed = guard_safety_password(state, peer, headers, caller.profile, body); !allowed) {
      return std::unexpected(std::move(allowed.error()));
    }
  }
  if (auto deleted = state.database.delete_bank_cascade(*bank_id); !deleted) return api_error(500, deleted.error());
  return support::Json{{"success", true}};
}

}  // namespace tolvane::private_server
