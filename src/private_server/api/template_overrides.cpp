// The template-override routes: read, store and delete a workspace's override.
#include "private_server/api/template_overrides.hpp"

#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

// Keeps at most one override per template, stored as a resource whose key is the templateId.
// get_override checks its caller through authorized_registration before touching the database;
// save_override and delete_override receive no headers and check nobody, so the caller must
// already be admitted when they run.
constexpr std::string_view override_type = "template-override";

}  // namespace

HandlerResult get_override(const ApiState& state, const Headers& headers, TemplateQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  auto stored = state.database.get_resource(override_type, query.template_id);
  if (!stored) return api_error(500, stored.error());
  // No stored override is a normal answer: the empty optional becomes a null Json, giving
  // {"override": null} rather than an error.
  return support::Json{{"override", stored->value_or(support::Json())}};
}

HandlerResult save_override(const ApiState& state, support::Json body) {
  auto record = with_resource_defaults(std::move(body), "templateId");
  if (!record) return std::unexpected(std::move(record.error()));
  // Copied out because the record itself is moved into the answer below.
  const std::string template_id = (*record)["templateId"].get<std::string>();
  if (auto stored = state.database.upsert_resource(override_type, template_id, std::nullopt, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"override", std::move(*record)}};
}

HandlerResult delete_override(const ApiState& state, support::Json body) {
  return delete_named_record(state, body, "templateId", override_type);
}

}  // namespace tolvane::private_server
