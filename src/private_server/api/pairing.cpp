// Pairing a workstation with the host by its pairing code.
#include "private_server/api/pairing.hpp"

#include <array>
#include <mutex>

#include "private_server/api/access_state.hpp"
#include "private_server/api/asset_urls.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {

namespace {

// Turns the host's workspace profile into the registration of one workstation. pair_workstation
// checks the device id, the profile and then the pairing code, lays the members named here over
// the profile, stamps the result and stores it under the device id. The profile_writes lock is
// held from loading the profile until the answer is built.
constexpr std::array<const char*, 4> copied_members = {"deviceId", "deviceName", "platform", "appVersion"};

std::optional<std::string_view> offered_code(const support::Json& body) {
  const auto member = body.find("pairingCode");
  if (member == body.end() || !member->is_string()) return std::nullopt;
  return std::string_view(member->get_ref<const std::string&>());
}

}  // namespace

HandlerResult pair_workstation(const ApiState& state, const Headers& headers, support::Json body) {
  auto device_id = string_field(body, "deviceId");
  if (!device_id) return std::unexpected(std::move(device_id.error()));

  std::lock_guard guard(state.access->profile_writes);
  auto profile = state.database.load_workspace_profile();
  if (!profile) return api_error(500, profile.error());
  if (!*profile) return api_error(401, "Private host is not activated.");
  if (!(*profile)->is_object()) return api_error(400, "A JSON object is required.");
  // Checked last, so a request without a device id or an activated profile does not use up one of
  // the code's wrong attempts.
  if (!accept_pairing_code(state.access->pairing, offered_code(body))) {
    return api_error_with_code(403, "The pairing code is not valid.", "pairing_code_invalid");
  }

  support::Json record = std::move(**profile);
  for (const char* member : copied_members) {
    const auto value = body.find(member);
    if (value != body.end()) record[member] = *value;
  }
  const std::string now = now_iso();
  // Pairing the same device again starts from the profile once more and resets registeredAt.
  record["registeredAt"] = now;
  record["lastSeenAt"] = now;
  record["status"] = "active";
  record.erase("safetyPasswordVerifier");

  if (auto stored = state.database.upsert_resource("workstation", *device_id, std::nullopt, record); !stored) {
    return api_error(500, stored.error());
  }
  // Runs after the store, so the rewritten URLs go only into the answer.
  rewrite_asset_urls(record, headers);
  return support::Json{{"registration", std::move(record)}};
}

}  // namespace tolvane::private_server
