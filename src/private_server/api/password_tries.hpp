#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::private_server {

// Wrong safety passwords are counted three ways: per device, per peer address and for the
// whole host, so that neither fresh device ids nor fresh addresses buy more guesses. When a
// count reaches its limit within `wrong_password_window`, every guess it covers is refused
// for `password_lockout`. A right password clears the counts of its device and its address,
// which have shown they know it; the host's count runs on.
inline constexpr size_t wrong_passwords_per_device = 5;
inline constexpr size_t wrong_passwords_per_peer = 10;
inline constexpr size_t wrong_passwords_per_host = 20;
inline constexpr auto wrong_password_window = std::chrono::seconds(60);
inline constexpr auto password_lockout = std::chrono::seconds(60);

struct PasswordTries {
  using Clock = std::chrono::steady_clock;
  struct Count {
    std::deque<Clock::time_point> wrong;  // within the window, oldest first
    size_t pending = 0;                   // guesses whose verdict is not known yet
    Clock::time_point held_until{};
  };
  std::mutex mutex;
  std::map<std::string, Count, std::less<>> devices;
  std::map<std::string, Count, std::less<>> peers;
  Count host;
};

enum class PasswordVerdict { right, wrong, none };

// A guess holding its place in all three counts until its verdict is given, so guesses
// sent at once are counted as if one after another. Dropped without a verdict, the place
// is given back uncounted.
struct PasswordTry {
  PasswordTries* tries = nullptr;
  std::string device;
  std::string peer;

  PasswordTry() = default;
  PasswordTry(PasswordTries& owner, std::string device_id, std::string peer_ip)
      : tries(&owner), device(std::move(device_id)), peer(std::move(peer_ip)) {}
  PasswordTry(PasswordTry&& other) noexcept;
  PasswordTry& operator=(PasswordTry&&) = delete;
  ~PasswordTry();
};

// A place for one guess from the device at the peer address, or none while any of the
// three counts holds guesses off (or is full of guesses still being checked).
std::optional<PasswordTry> begin_password_try(PasswordTries& tries, std::string_view device_id,
                                              std::string_view peer_ip, PasswordTries::Clock::time_point now);

// Records the guess's verdict and gives its place back.
void end_password_try(PasswordTry& guess, PasswordVerdict verdict, PasswordTries::Clock::time_point now);

}  // namespace tolvane::private_server
