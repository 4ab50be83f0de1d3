#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

inline constexpr uint32_t max_safety_password_iterations = 1'000'000;

// Standard Base64 (RFC 4648 alphabet with "+" and "/") in canonical form only: padding
// present, nothing outside the alphabet, no white space, unused trailing bits zero.
std::optional<std::vector<uint8_t>> decode_base64_strict(std::string_view text);

// True only when `other` is exactly 32 bytes equal to `expected`; takes the same time
// whatever the first differing byte.
bool bytes_match(std::span<const uint8_t, 32> expected, std::span<const uint8_t> other);

// Whether the password derives the key that the verifier
// "pbkdf2_sha256$<iterations>$<salt>$<base64 key>" holds. A malformed verifier never matches.
bool safety_password_matches(std::string_view verifier, std::string_view password);

// Whether the profile holds a safety-password verifier (a non-empty text).
bool has_safety_password(const support::Json& profile);

// Lets a template change go ahead when the profile holds no verifier, or when the body's
// `safetyPassword` matches it; removes `safetyPassword` from the body on success.
ApiResult<void> authorize_template_mutation(const support::Json& profile, support::Json& body);

}  // namespace tolvane::private_server
