// POST /api/private/activate: stores the workspace profile and imports the catalog it carries.
#include "private_server/api/host_setup.hpp"

#include <mutex>
#include <string>
#include <vector>

#include "private_server/api/access_state.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Each element with a text `id` becomes one write, its parent the text member
// `parent_member` names when there is one; anything else is skipped.
void collect_writes(const support::Json& body, const char* member, const char* resource_type,
                    const char* parent_member, std::vector<ResourceWrite>& writes) {
  if (!body.is_object()) return;
  const auto list = body.find(member);
  if (list == body.end() || !list->is_array()) return;
  for (const auto& element : *list) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string()) continue;
    std::optional<std::string> parent;
    if (parent_member) {
      const auto parent_id = element.find(parent_member);
      if (parent_id != element.end() && parent_id->is_string()) parent = parent_id->get<std::string>();
    }
    writes.push_back(ResourceWrite{resource_type, id->get<std::string>(), std::move(parent), element});
  }
}

}  // namespace

HandlerResult set_up_host(const ApiState& state, support::Json body) {
  const bool wrapped = body.is_object() && body.contains("registration");
  support::Json profile = wrapped ? body["registration"] : body;
  const auto mode = profile.find("deploymentMode");
  if (mode == profile.end() || !mode->is_string() || mode->get_ref<const std::string&>() != "private") {
    return api_error(400, "Private activation requires a Private registration.");
  }
  if (auto device_id = string_field(profile, "deviceId"); !device_id) {
    return std::unexpected(std::move(device_id.error()));
  }

  std::vector<ResourceWrite> writes;
  collect_writes(body, "banks", "bank", nullptr, writes);
  collect_writes(body, "templates", "template", "bankId", writes);

  std::lock_guard guard(state.access->profile_writes);
  if (auto stored = state.database.apply_host_setup(profile, writes); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"registration", std::move(profile)}};
}

bool names_loopback(std::optional<std::string_view> host) {
  if (!host) return false;
  for (const std::string_view name : {"127.0.0.1", "[::1]", "localhost"}) {
    if (!support::ascii_iequals(host->substr(0, name.size()), name)) continue;
    const std::string_view rest = host->substr(name.size());
    if (rest.empty()) return true;
    return rest.size() > 1 && rest.size() <= 6 && rest[0] == ':' &&
           rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
  }
  return false;
}

Handler set_up_host_handler() {
  Handler handler{BodyInput::json, [](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                    return BlockingBody([state = std::move(in.state), json = std::move(in.json)]() mutable {
                      return to_answer(set_up_host(state, std::move(json)));
                    });
                  }};
  // A page that reached 127.0.0.1 under a name of its own (DNS rebinding) still names that
  // name in Host: only requests addressed to this machine by a loopback name are taken.
  handler.admit = [](const RequestInputs& in) -> std::optional<Answer> {
    if (in.peer.loopback && names_loopback(in.headers.get("host"))) return std::nullopt;
    return to_answer(api_error(403, "The Private host can only be activated from the machine it runs on."));
  };
  return handler;
}

}  // namespace tolvane::private_server
