// Makes and checks the host's pairing codes.
#include "private_server/api/pairing_code.hpp"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>

#include "support/random_bytes.hpp"

namespace tolvane::private_server {

// Issues pairing codes and checks offers against the current one under the PairingCodes lock. Each
// random byte picks a symbol by its remainder: 35 % 32 is 3, which gives '5'. accept_pairing_code
// calls this with the lock held, so it must not take that lock itself.
std::string new_pairing_code() {
  static_assert(pairing_code_alphabet.size() == 32);
  std::array<uint8_t, pairing_code_length> random{};
  support::fill_random(random.data(), random.size());
  std::string code;
  code.reserve(pairing_code_length);
  for (const uint8_t byte : random) code += pairing_code_alphabet[byte % 32];
  return code;
}

std::optional<std::string> current_pairing_code(PairingCodes& codes) {
  std::lock_guard guard(codes.lock);
  return codes.current;
}

bool accept_pairing_code(PairingCodes& codes, std::optional<std::string_view> offered) {
  std::lock_guard guard(codes.lock);
  // A request without a code is refused but not counted.
  if (!codes.current || !offered) return false;
  const std::string& current = *codes.current;
  if (offered->size() == current.size() && CRYPTO_memcmp(offered->data(), current.data(), current.size()) == 0) {
    return true;
  }
  // The fifth wrong offer swaps the code; a right one leaves both the code and the count as they
  // are.
  if (++codes.wrong_attempts >= pairing_code_attempt_limit) {
    codes.current = new_pairing_code();
    codes.wrong_attempts = 0;
  }
  return false;
}

}  // namespace tolvane::private_server
