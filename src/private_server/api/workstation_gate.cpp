// Decides whether a caller is the host itself or a paired workstation, and refuses others.
#include "private_server/api/workstation_gate.hpp"

#include <mutex>

#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Identifies a caller by its device id header and wraps write handlers so that they run only for
// admitted callers. admit_caller compares the id with the workspace profile first and then looks
// for a workstation record; read routes reach it through authorized_registration. gated calls it
// twice per request, once in admit from the headers and once inside the queued body, whose result
// is handed to the handler. The JSON variants at the end only differ in which inputs they pass on.
constexpr std::string_view registration_invalid = "registration_invalid";

// A missing member or one that is not a string counts as no match, so damaged records do not throw
// here.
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
  // A failed load was answered with 500 above; an empty optional means that no profile exists yet,
  // so nobody can be admitted, the host included.
  if (!*loaded) {
    return api_error_with_code(401, "Private host is not activated.", std::string(registration_invalid));
  }
  support::Json profile = std::move(**loaded);
  if (is_text(profile, "deviceId", device_id)) {
    // Copied before the profile is moved on the next line; for the host both members hold the same
    // record.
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
      // Only this in-memory copy changes. If the record says false and the profile now says true,
      // the caller is told true, and the stored workstation record stays as it was.
      workstation["safetyPasswordRequired"] = *required;
    } else {
      // With no setting in the profile, the old copy must go too, or the caller would still see
      // the value from pairing.
      workstation.erase("safetyPasswordRequired");
    }
  }
  return AdmittedCaller{std::move(profile), false, std::move(workstation)};
}

HandlerResult authorized_registration(const ApiState& state, const Headers& headers) {
  auto caller = admit_caller(state, headers);
  if (!caller) return std::unexpected(std::move(caller.error()));
  return std::move(caller->registration);
}

Handler gated(BodyInput input, GatedPrepare prepare, ProfileWrites profile) {
  Handler handler{input, [prepare = std::move(prepare), profile](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
    // State and headers are copied before prepare takes the inputs, because the second check needs
    // them after prepare may have moved them away.
    ApiState state = in.state;
    Headers headers = in.headers;
    auto body = prepare(std::move(in));
    if (!body) return std::unexpected(std::move(body.error()));
    return BlockingBody([state = std::move(state), headers = std::move(headers), body = std::move(*body), profile]() mutable {
      std::unique_lock<std::mutex> hold;
      // Taken before the check and held until the handler has finished, so another handler using
      // the same lock cannot change the profile between this read and the write based on it. The
      // lock object is declared outside the if so that it lasts that long.
      if (profile == ProfileWrites::held) hold = std::unique_lock(state.access->profile_writes);
      auto caller = admit_caller(state, headers);
      if (!caller) return to_answer(std::unexpected(std::move(caller.error())));
      return to_answer(body(std::move(*caller)));
    });
  }};
  // Only a refusal produces an answer; nullopt lets the request go on. The admitted caller is
  // dropped, since the body's own check supplies the one the handler sees.
  handler.admit = [](const RequestInputs& in) -> std::optional<Answer> {
    auto caller = admit_caller(in.state, in.headers);
    if (!caller) return to_answer(std::unexpected(std::move(caller.error())));
    return std::nullopt;
  };
  return handler;
}

Handler gated_json_handler(std::function<HandlerResult(ApiState, support::Json)> body) {
  return gated(BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<ConfirmedBody, Answer> {
    // The handler function is copied, not moved, because this prepare step serves every request of
    // the route. The state and JSON belong to one request and can be moved.
    return ConfirmedBody([body, state = std::move(in.state), json = std::move(in.json)](AdmittedCaller) mutable {
      return body(std::move(state), std::move(json));
    });
  });
}

Handler gated_json_handler(std::function<HandlerResult(ApiState, Headers, support::Json)> body) {
  return gated(BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<ConfirmedBody, Answer> {
    return ConfirmedBody([body, state = std::move(in.state), headers = std::move(in.headers),
                          json = std::move(in.json)](AdmittedCaller) mutable {
      return body(std::move(state), std::move(headers), std::move(json));
    });
  });
}

Handler gated_peer_json_handler(
    std::function<HandlerResult(ApiState, AdmittedCaller, PeerAddress, Headers, support::Json)> body) {
  return gated(BodyInput::json, [body = std::move(body)](RequestInputs&& in) -> std::expected<ConfirmedBody, Answer> {
    return ConfirmedBody([body, state = std::move(in.state), peer = std::move(in.peer), headers = std::move(in.headers),
                          json = std::move(in.json)](AdmittedCaller caller) mutable {
      // The one JSON variant that passes the caller on, so the password check can use the profile
      // just read instead of loading it again.
      return body(std::move(state), std::move(caller), std::move(peer), std::move(headers), std::move(json));
    });
  });
}

}  // namespace tolvane::private_server
