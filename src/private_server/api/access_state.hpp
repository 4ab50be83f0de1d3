#pragma once

#include <memory>
#include <mutex>

#include "private_server/api/pairing_code.hpp"
#include "private_server/api/password_tries.hpp"

namespace tolvane::private_server {

// What the access handlers share for the life of one server start.
struct AccessState {
  // Held by every writer of the workspace profile and of workstation records (set-up,
  // account update, pairing) across its read and write, so the profile always ends whole.
  std::mutex profile_writes;
  PairingCodes pairing;
  PasswordTries password_tries;
};

// With LAN access the host issues a fresh pairing code; without it nobody can pair.
inline std::shared_ptr<AccessState> make_access_state(bool lan_access) {
  auto access = std::make_shared<AccessState>();
  if (lan_access) access->pairing.current = new_pairing_code();
  return access;
}

}  // namespace tolvane::private_server
