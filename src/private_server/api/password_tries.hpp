#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tolvane::private_server {

// Wrong safety passwords are counted per device: after `wrong_passwords_allowed` within
// `wrong_password_window`, the device's tries are refused for `password_lockout`. A right
// password clears the count.
inline constexpr size_t wrong_passwords_allowed = 5;
inline constexpr auto wrong_password_window = std::chrono::seconds(60);
inline constexpr auto password_lockout = std::chrono::seconds(60);

struct PasswordTries {
  using Clock = std::chrono::steady_clock;
  struct Device {
    std::deque<Clock::time_point> wrong;  // within the window, oldest first
    Clock::time_point locked_until{};
  };
  std::mutex mutex;
  std::map<std::string, Device, std::less<>> devices;
};

// Whether the device may offer a password at `now`.
bool password_try_allowed(PasswordTries& tries, std::string_view device_id, PasswordTries::Clock::time_point now);

// Counts a wrong password, or clears the device's count after a right one.
void record_password_try(PasswordTries& tries, std::string_view device_id, bool right,
                         PasswordTries::Clock::time_point now);

}  // namespace tolvane::private_server
