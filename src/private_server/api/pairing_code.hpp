#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::private_server {

// Letters and digits that cannot be mistaken for one another when read aloud or copied:
// no 0/O and no 1/I. 32 symbols, so each random byte maps to one without bias.
inline constexpr std::string_view pairing_code_alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr size_t pairing_code_length = 8;
inline constexpr int pairing_code_attempt_limit = 5;

// A new code from the operating system's CSPRNG.
std::string new_pairing_code();

// The code that the host shows while LAN sharing is on; workstations must present it to
// pair. Without LAN sharing there is no code and nobody can pair.
struct PairingCodes {
  std::mutex lock;
  std::optional<std::string> current;
  int wrong_attempts = 0;  // wrong codes offered since `current` was issued
};

std::optional<std::string> current_pairing_code(PairingCodes& codes);

// Whether `offered` is the current code, compared in constant time. A wrong code counts
// toward the limit, and the code is replaced once the limit is reached, so it cannot be
// guessed by trying.
bool accept_pairing_code(PairingCodes& codes, std::optional<std::string_view> offered);

}  // namespace tolvane::private_server
