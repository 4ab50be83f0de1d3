// Counts wrong safety passwords per device and locks a device out for a while.
#include "private_server/api/password_tries.hpp"

#include <utility>

namespace tolvane::private_server {

namespace {

using Clock = PasswordTries::Clock;
using Count = PasswordTries::Count;

// Keeps sliding windows of wrong guesses for devices, peer addresses and the host, all under one
// mutex. begin_password_try reserves a pending place in all three counts, the caller checks the
// password without the mutex, and finish gives the places back and records the verdict. finish is
// reached through end_password_try or, for a dropped guess, the destructor. Guesses exactly one
// window old are already forgotten here, and stopping at the first recent one relies on the deque
// being oldest first.
void forget_old(Count& count, Clock::time_point now) {
  while (!count.wrong.empty() && now - count.wrong.front() >= wrong_password_window) count.wrong.pop_front();
}

// Whether one more guess may be checked: not held off, and its wrong guesses so far plus
// those being checked stay below the limit.
bool has_room(Count& count, size_t limit, Clock::time_point now) {
  forget_old(count, now);
  // With 3 wrong and 1 pending guess, a limit of 5 admits one more; the next is refused until a
  // place is freed or a wrong guess ages out.
  return now >= count.held_until && count.wrong.size() + count.pending < limit;
}

void count_wrong(Count& count, size_t limit, Clock::time_point now) {
  forget_old(count, now);
  count.wrong.push_back(now);
  if (count.wrong.size() >= limit) {
    count.held_until = now + password_lockout;
    count.wrong.clear();
  }
}

// An entry that counts nothing any more is dropped, so the maps hold only recent guessers.
void settle(std::map<std::string, Count, std::less<>>& counts, std::string_view key, Clock::time_point now) {
  const auto found = counts.find(key);
  if (found == counts.end()) return;
  Count& count = found->second;
  forget_old(count, now);
  // Erasing an entry with a pending guess would make finish recreate it at zero and wrap the
  // unsigned count; erasing a held one would end its lockout early.
  if (count.wrong.empty() && count.pending == 0 && now >= count.held_until) counts.erase(found);
}

Count& entry(std::map<std::string, Count, std::less<>>& counts, std::string_view key) {
  const auto found = counts.find(key);
  return found != counts.end() ? found->second : counts[std::string(key)];
}

void finish(PasswordTry& guess, PasswordVerdict verdict, Clock::time_point now) {
  // Clearing the pointer makes a verdict count once: the destructor then finds nothing to give
  // back.
  PasswordTries& tries = *std::exchange(guess.tries, nullptr);
  std::lock_guard lock(tries.mutex);
  Count& device = entry(tries.devices, guess.device);
  Count& peer = entry(tries.peers, guess.peer);
  --device.pending;
  --peer.pending;
  --tries.host.pending;
  if (verdict == PasswordVerdict::wrong) {
    count_wrong(device, wrong_passwords_per_device, now);
    count_wrong(peer, wrong_passwords_per_peer, now);
    count_wrong(tries.host, wrong_passwords_per_host, now);
  } else if (verdict == PasswordVerdict::right) {
    device.wrong.clear();
    peer.wrong.clear();
  }
  settle(tries.devices, guess.device, now);
  settle(tries.peers, guess.peer, now);
}

}  // namespace

PasswordTry::PasswordTry(PasswordTry&& other) noexcept
    : tries(std::exchange(other.tries, nullptr)), device(std::move(other.device)), peer(std::move(other.peer)) {}

PasswordTry::~PasswordTry() {
  if (tries) finish(*this, PasswordVerdict::none, Clock::now());
}

std::optional<PasswordTry> begin_password_try(PasswordTries& tries, std::string_view device_id,
                                              std::string_view peer_ip, Clock::time_point now) {
  std::lock_guard lock(tries.mutex);
  Count& device = entry(tries.devices, device_id);
  Count& peer = entry(tries.peers, peer_ip);
  const bool room = has_room(tries.host, wrong_passwords_per_host, now) &&
                    has_room(device, wrong_passwords_per_device, now) &&
                    has_room(peer, wrong_passwords_per_peer, now);
  if (!room) {
    // The lookups above may have just created these entries, so a refused guess must not leave
    // empty ones behind.
    settle(tries.devices, device_id, now);
    settle(tries.peers, peer_ip, now);
    return std::nullopt;
  }
  ++device.pending;
  ++peer.pending;
  ++tries.host.pending;
  // Moving into the optional clears the temporary's pointer; otherwise its destructor would call
  // finish and lock the mutex this function still holds.
  return PasswordTry(tries, std::string(device_id), std::string(peer_ip));
}

void end_password_try(PasswordTry& guess, PasswordVerdict verdict, Clock::time_point now) {
  if (guess.tries) finish(guess, verdict, now);
}

}  // namespace tolvane::private_server
