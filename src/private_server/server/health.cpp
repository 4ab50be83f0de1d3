// The health routes: the storage probe with the host's uptime.
#include "private_server/server/health.hpp"

#include <cstdint>
#include <exception>
#include <string>

namespace tolvane::private_server {

namespace {

Answer plain_text(std::string text) { return Answer{200, "text/plain; charset=utf-8", std::move(text), {}}; }

Answer health(const ApiState& state, const Result<int64_t>& version) {
  if (!version) return plain_text(version.error());
  const auto uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - state.started);
  // Written out directly, members in their declared order: the probe's answer is the
  // busiest of the host.
  std::string body = R"({"status":"ok","service":"tolvane-private-host","deploymentMode":"private","schemaVersion":)";
  body += std::to_string(*version);
  body += R"(,"uptimeSeconds":)";
  body += std::to_string(static_cast<uint64_t>(uptime.count()));
  body += '}';
  return Answer{200, "application/json", std::move(body), {}};
}

}  // namespace

Handler health_handler() {
  return Handler{BodyInput::none, [](RequestInputs&& in) -> std::expected<BlockingBody, Answer> {
                   // A free connection answers at once, without the hand-off to the
                   // blocking pool; otherwise the probe waits there like any storage work.
                   if (auto quick = in.state.database.try_health_check()) {
                     return std::unexpected(health(in.state, *quick));
                   }
                   return BlockingBody([state = std::move(in.state)]() {
                     try {
                       return health(state, state.database.health_check());
                     } catch (const std::exception& failure) {
                       return plain_text(std::string("Private database health task failed: ") + failure.what());
                     }
                   });
                 }};
}

}  // namespace tolvane::private_server
