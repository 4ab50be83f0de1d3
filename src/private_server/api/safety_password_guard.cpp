// Checks a route's safety password while counting wrong guesses per device, peer and host.
#include "private_server/api/safety_password_guard.hpp"

#include "private_server/api/access_state.hpp"
#include "private_server/api/password_tries.hpp"
#include "private_server/api/safety_password.hpp"
#include "private_server/api/workstation_gate.hpp"

namespace tolvane::private_server {

ApiResult<void> guard_safety_password(const ApiState& state, const PeerAddress& peer, const Headers& headers,
                                      const support::Json& profile, support::Json& body) {
  // Without a password there is nothing to guess, and changes sent at once need no places.
  if (!has_safety_password(profile)) return authorize_template_mutation(profile, body);
  auto guess = begin_password_try(state.access->password_tries, request_device_id(headers), peer.ip,
                                  PasswordTries::Clock::now());
  if (!guess) return api_error(429, "Too many wrong safety passwords. Wait a minute, then try again.");
  auto authorized = authorize_template_mutation(profile, body);
  const PasswordVerdict verdict = authorized                          ? PasswordVerdict::right
                                  : authorized.error().status == 403 ? PasswordVerdict::wrong
                                                                     : PasswordVerdict::none;
  end_password_try(*guess, verdict, PasswordTries::Clock::now());
  return authorized;
}

}  // namespace tolvane::private_server
