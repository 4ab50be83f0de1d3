// Decides whether a caller is the host itself or a paired workstation, and refuses others.
#include "private_server/api/workstation_gate.hpp"

#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

constexpr std::string_view registration_invalid = "registration_invalid";

bool is_text(const support::Json& value, std::string_view key, std::string_view expected) {
  const auto member = value.find(key);
  return member != value.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

}  // namespace

std::string request_device_id(const Headers& headers) {
  const auto value = headers.get("x-device-id");
  if (!value || !support::is_header_text(*value)) return {};
  return std::string(*value);
}

ApiResult<AdmittedCaller> admit_caller(const ApiState& state, const Headers& headers) {
  const std::string device_id = request_device_id(headers);
  auto loaded = state.database.load_workspace_profile();
  if (!loaded) return api_error(500, loaded.error());
  if (!*loaded) {
    return api_error_with_code(401, "Private host is not activated.", std::string(registration_invalid));
  }
  support::Json profile = std::move(**loaded);
  if (is_text(profile, "deviceId", device_id)) {
    support::Json registration = profile;
    return AdmittedCaller{std::move(profile), true, std::move(registration)};
  }

  auto record = state.database.get_resource("workstation", device_id);
  if (!record) return api_error(500, record.error());
  if (!*record) {
    return api_error_with_code(403, "This workstation is not paired with the Private host.",
                               std::string(registration_invalid));
  }
  support::Json workstation = std::move(**record);
  if (is_text(workstation, "status", "revoked")) {
    return api_error_with_code(403, "This workstation has been removed from the Private host.",
                               std::string(registration_invalid));
  }
  // The password requirement is the office's current one, not the copy taken at pairing.
  if (workstation.is_object()) {
    const auto required = profile.find("safetyPasswordRequired");
    if (required != profile.end()) {
      workstation["safetyPasswordRequired"] = *required;
    } else {
      workstation.erase("safetyPasswordRequired");
    }
  }
  return AdmittedCaller{std::move(profile), false, std::move(workstation)};
}

Handler gated(Handler handler) {
  handler.admit = [](const RequestInputs& in) -> std::optional<Answer> {
    auto caller = admit_caller(in.state, in.headers);
    if (!caller) return to_answer(std::unexpected(std::move(caller.error())));
    return std::nullopt;
  };
  return handler;
}

HandlerResult authorized_registration(const ApiState& state, const Headers& headers) {
  auto caller = admit_caller(state, headers);
  if (!caller) return std::unexpected(std::move(caller.error()));
  return std::move(caller->registration);
}

}  // namespace tolvane::private_server
