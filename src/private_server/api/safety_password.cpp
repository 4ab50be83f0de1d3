// Checks the safety password that template changes need against the workspace's verifier.
#include "private_server/api/safety_password.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string>

namespace tolvane::private_server {

namespace {

// Checks an offered password by deriving a key from it with the verifier's own iteration count and
// salt and comparing that with the stored key. authorize_template_mutation takes the verifier from
// the profile and the password from the body; safety_password_matches splits the verifier, checks
// its fields and runs PBKDF2. The verifier and its fields are views into the profile's text, so
// the profile must stay unchanged during the check.
constexpr std::string_view verifier_scheme = "pbkdf2_sha256";
constexpr size_t derived_key_size = 32;

// The -1 also covers '=', so padding anywhere but in the last two places makes
// decode_base64_strict refuse the text.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// One optional "+", then decimal digits only, within 1 to the iteration bound.
std::optional<uint32_t> parse_iterations(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps the value at 10,000,009 or less, so a long run of digits
    // cannot overflow it.
    if (value > max_safety_password_iterations) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::vector<std::string_view> split_fields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // Empty fields are kept: "a$$b" splits into "a", "" and "b".
    fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

std::optional<std::string_view> verifier_of(const support::Json& profile) {
  if (!profile.is_object()) return std::nullopt;
  const auto member = profile.find("safetyPasswordVerifier");
  if (member == profile.end() || !member->is_string() || member->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return std::string_view(member->get_ref<const std::string&>());
}

// A missing password becomes the empty text, which is then checked like any other.
std::string_view offered_password(const support::Json& body) {
  if (!body.is_object()) return {};
  const auto member = body.find("safetyPassword");
  if (member == body.end() || !member->is_string()) return {};
  return member->get_ref<const std::string&>();
}

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  // For "TWE=" the digits are 19, 22 and 4: after two, 1238 >> 4 gives byte 77 and leaves 6; the
  // third makes 388, which gives byte 97 and leaves 0. "TWF=" ends with 1 left over and is
  // refused.
  for (const char c : text.substr(0, text.size() - padding)) {
    const int digit = base64_digit(c);
    if (digit < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  // Leftover bits must be zero, so each byte string has exactly one encoding.
  if (buffer != 0) return std::nullopt;
  return bytes;
}

bool bytes_match(std::span<const uint8_t, 32> expected, std::span<const uint8_t> other) {
  // CRYPTO_memcmp reads the full length from both sides, so the sizes must agree first.
  if (other.size() != expected.size()) return false;
  return CRYPTO_memcmp(expected.data(), other.data(), expected.size()) == 0;
}

bool safety_password_matches(std::string_view verifier, std::string_view password) {
  const auto fields = split_fields(verifier, '$');
  // A salt that contains '$' makes a fifth field, so such a verifier never matches.
  if (fields.size() != 4 || fields[0] != verifier_scheme) return false;
  const auto iterations = parse_iterations(fields[1]);
  if (!iterations) return false;
  // The salt's characters go into the derivation as they stand, not Base64-decoded.
  const std::string_view salt = fields[2];
  const auto stored = decode_base64_strict(fields[3]);
  if (!stored || stored->size() != derived_key_size) return false;

  std::array<uint8_t, derived_key_size> derived{};
  // Any result but 1 means no key was derived, so it counts as a mismatch.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        static_cast<int>(*iterations), EVP_sha256(), static_cast<int>(derived.size()),
                        derived.data()) != 1) {
    return false;
  }
  return bytes_match(derived, *stored);
}

bool has_safety_password(const support::Json& profile) { return verifier_of(profile).has_value(); }

ApiResult<void> authorize_template_mutation(const support::Json& profile, support::Json& body) {
  if (const auto verifier = verifier_of(profile)) {
    // This comes before the object check, so with a verifier present a body that is not an object
    // is tested as an empty password; a mismatch gives 403, the status that guard_safety_password
    // counts as a wrong guess.
    if (!safety_password_matches(*verifier, offered_password(body))) {
      return api_error_with_code(403, "The safety password is incorrect.", "safety_password_invalid");
    }
  }
  if (!body.is_object()) return api_error(400, "A JSON object is required.");
  body.erase("safetyPassword");
  return {};
}

}  // namespace tolvane::private_server
