// The caller's own record and the workspace profile's company address and logo.
#include "private_server/api/account.hpp"

#include <vector>

#include "private_server/api/asset_urls.hpp"
#include "private_server/api/workstation_gate.hpp"

namespace tolvane::private_server {

namespace {

void apply_company_changes(support::Json& record, const support::Json& body) {
  const auto address = body.find("companyAddress");
  if (address != body.end() && address->is_string()) record["companyAddress"] = *address;
  const auto remove_logo = body.find("removeCompanyLogo");
  const auto logo = body.find("companyLogoUrl");
  if (remove_logo != body.end() && remove_logo->is_boolean() && remove_logo->get<bool>()) {
    record["companyLogoUrl"] = "";
  } else if (logo != body.end() && logo->is_string()) {
    record["companyLogoUrl"] = *logo;
  }
}

HandlerResult registration_answer(support::Json registration, const Headers& headers) {
  rewrite_asset_urls(registration, headers);
  return support::Json{{"registration", std::move(registration)}};
}

}  // namespace

HandlerResult validate(const ApiState& state, const Headers& headers) {
  auto registration = authorized_registration(state, headers);
  if (!registration) return registration;
  auto answer = registration_answer(std::move(*registration), headers);
  (*answer)["valid"] = true;
  return answer;
}

namespace {

// Runs holding the profile-writes lock from the caller's check on, so no set-up or other
// update lands between the profile it read and this write.
HandlerResult update_account(const ApiState& state, AdmittedCaller caller, const Headers& headers, support::Json body) {
  if (!body.is_object() || !caller.registration.is_object() || !caller.profile.is_object()) {
    return api_error(400, "A JSON object is required.");
  }

  apply_company_changes(caller.profile, body);
  if (caller.host) {
    if (auto saved = state.database.save_workspace_profile(caller.profile); !saved) {
      return api_error(500, saved.error());
    }
    return registration_answer(std::move(caller.profile), headers);
  }

  // A workstation changes the office's company details, never the host's identity or
  // verifier; its own record takes them too, keeping its device id and status.
  apply_company_changes(caller.registration, body);
  const std::vector<ResourceWrite> writes = {
      ResourceWrite{"workstation", request_device_id(headers), std::nullopt, caller.registration}};
  if (auto saved = state.database.apply_host_setup(caller.profile, writes); !saved) {
    return api_error(500, saved.error());
  }
  return registration_answer(std::move(caller.registration), headers);
}

}  // namespace

Handler update_account_handler() {
  return gated(
      BodyInput::json,
      [](RequestInputs&& in) -> std::expected<ConfirmedBody, Answer> {
        return ConfirmedBody([state = std::move(in.state), headers = std::move(in.headers),
                              json = std::move(in.json)](AdmittedCaller caller) mutable {
          return update_account(state, std::move(caller), headers, std::move(json));
        });
      },
      ProfileWrites::held);
}

}  // namespace tolvane::private_server
