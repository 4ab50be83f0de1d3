// The payee routes: list, create, update and delete.
#include "private_server/api/payees.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "private_server/api/unicode_case.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"
#include "private_server/api/stored_answers.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Serves payee records kept in the database under this type. list_payees checks the caller's
// registration and answers from the stored texts, while create_payee and update_payee both end in
// store_payee, which fills in defaults and writes the whole record. Only update_payee looks for a
// clash of names first, and delete_payee hands over to the shared delete_named_record.
constexpr std::string_view payee_type = "payee";

// Two names are the same payee when they match after trimming and full Unicode lower-casing
// (locale-independent, so "Élodie" and " élodie " meet but "Elodie" stays apart).
std::string comparable_name(std::string_view name) {
  return unicode_lower(support::trim_unicode_whitespace(name));
}

// True when a payee other than `payee_id` already carries `name`.
ApiResult<bool> name_taken_by_another(const ApiState& state, std::string_view payee_id, std::string_view name) {
  auto payees = state.database.list_resources(payee_type);
  if (!payees) return api_error(500, payees.error());
  const std::string wanted = comparable_name(name);
  for (const auto& stored : *payees) {
    const support::Json& payee = *stored;
    const auto id = payee.find("id");
    // The payee's own record is passed over, so changing "anna" to "Anna" is no clash; a record
    // without a text id is still compared.
    if (id != payee.end() && id->is_string() && id->get_ref<const std::string&>() == payee_id) continue;
    const auto other = payee.find("name");
    if (other != payee.end() && other->is_string() && comparable_name(other->get_ref<const std::string&>()) == wanted) {
      return true;
    }
  }
  return false;
}

// Completes the record's identity and times, checks its name and stores it whole.
HandlerResult store_payee(const ApiState& state, support::Json body) {
  // A non-blank id in the body is kept, so a create that brings one is stored under it.
  auto record = with_resource_defaults(std::move(body), "id");
  if (!record) return std::unexpected(std::move(record.error()));
  if (auto name = string_field(*record, "name"); !name) return std::unexpected(std::move(name.error()));
  // Never empty here, since with_resource_defaults has replaced a missing or blank id.
  const std::string id = field_str(*record, "id");
  if (auto stored = state.database.upsert_resource(payee_type, id, std::nullopt, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"payee", std::move(*record)}};
}

}  // namespace

TextResult list_payees(const ApiState& state, const Headers& headers) {
  if (auto caller = authorized_registration(state, headers); !caller) return std::unexpected(caller.error());
  auto payees = state.database.stored_resources(payee_type);
  if (!payees) return api_error(500, payees.error());
  return JsonText{*stored_list_answer(**payees, "payees")};
}

HandlerResult create_payee(const ApiState& state, support::Json body) {
  return store_payee(state, std::move(body));
}

HandlerResult update_payee(const ApiState& state, support::Json body) {
  auto payee_id = string_field(body, "payeeId");
  if (!payee_id) return std::unexpected(std::move(payee_id.error()));
  auto name = string_field(body, "name");
  if (!name) return std::unexpected(std::move(name.error()));

  auto taken = name_taken_by_another(state, *payee_id, *name);
  if (!taken) return std::unexpected(std::move(taken.error()));
  // A clash is a successful answer with a null payee, not an error status.
  if (*taken) return support::Json{{"payee", nullptr}};

  // payeeId only names the target and is not stored; it overrides any id in the body. Members the
  // body lacks are not carried over from the stored record, so createdAt becomes the present time
  // unless the body brings it.
  body.erase("payeeId");
  body["id"] = *payee_id;
  return store_payee(state, std::move(body));
}

HandlerResult delete_payee(const ApiState& state, support::Json body) {
  return delete_named_record(state, body, "payeeId", payee_type);
}

}  // namespace tolvane::private_server
