// Counts wrong safety passwords per device and locks a device out for a while.
#include "private_server/api/password_tries.hpp"

namespace tolvane::private_server {

bool password_try_allowed(PasswordTries& tries, std::string_view device_id, PasswordTries::Clock::time_point now) {
  std::lock_guard lock(tries.mutex);
  const auto found = tries.devices.find(device_id);
  return found == tries.devices.end() || now >= found->second.locked_until;
}

void record_password_try(PasswordTries& tries, std::string_view device_id, bool right,
                         PasswordTries::Clock::time_point now) {
  std::lock_guard lock(tries.mutex);
  const auto found = tries.devices.find(device_id);
  if (right) {
    if (found != tries.devices.end()) tries.devices.erase(found);
    return;
  }
  auto& device = found != tries.devices.end() ? found->second : tries.devices[std::string(device_id)];
  while (!device.wrong.empty() && now - device.wrong.front() >= wrong_password_window) device.wrong.pop_front();
  device.wrong.push_back(now);
  if (device.wrong.size() >= wrong_passwords_allowed) {
    device.locked_until = now + password_lockout;
    device.wrong.clear();
  }
}

}  // namespace tolvane::private_server
