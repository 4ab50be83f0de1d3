#include "private_server/server/health.hpp"

#include <exception>

namespace tolvane::private_server {

namespace {

Answer plain_text(std::string text) { return Answer{200, "text/plain; charset=utf-8", std::move(text), {}}; }

Answer health(const ApiState& state) {
  const auto version = state.database.health_check();
  if (!version) return plain_text(version.error());
  const auto uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - state.started);
  support::OrderedJson body;
  body["status"] = "ok";
  body["service"] = "tolvane-private-host";
  body["deploymentMode"] = "private";
  body["schemaVersion"] = *version;
  body["uptimeSeconds"] = static_cast<uint64_t>(uptime.count());
  return Answer{200, "application/json", support::to_compact_json(body), {}};
}

}  // namespace

Handler health_handler() {
  return Handler{BodyInput::none, [](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   return BlockingBody([state = std::move(in.state)]() {
                     try {
                       return health(state);
                     } catch (const std::exception& failure) {
                       return plain_text(std::string("Private database health task failed: ") + failure.what());
                     }
                   });
                 }};
}

}  // namespace tolvane::private_server
