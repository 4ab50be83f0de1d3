/*
 * Tests a password check against a verifier stored as text, pbkdf2_sha256$iterations$salt$hash,
 * and the step that applies it before a template is changed. The helpers work out most expected
 * hashes from single HMAC calls, so the result does not rest on the derivation being tested.
 * verifier_for chains first_block, base64 and verifier into one stored string, which goes straight
 * to safety_password_matches or, inside a profile, to authorize_template_mutation. The strict
 * base64 decoder and the byte comparison have tests of their own.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <array>
#include <string>
#include <vector>

#include "private_server/api/safety_password.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;

std::string base64(const std::vector<uint8_t>& bytes) {
  // Base64 writes 4 characters for each started group of 3 bytes, so 32 bytes need 4 * ((32 + 2) /
  // 3) = 44. EVP_EncodeBlock also adds a NUL, which falls on the terminator that std::string keeps
  // after its last character.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  return text;
}

std::vector<uint8_t> from_hex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Two digits make one byte, so "55" becomes 85. The i + 1 bound leaves out a single digit at the
  // end.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

std::vector<uint8_t> hmac_sha256(std::string_view key, const std::vector<uint8_t>& message) {
  // HMAC-SHA256 yields 32 bytes for any input, so the buffer can be sized beforehand and the
  // length reported in size goes unread.
  std::vector<uint8_t> out(32);
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(), &size);
  return out;
}

// The first PBKDF2 block written out step by step: U1 = HMAC(P, S || 00000001),
// Ui = HMAC(P, Ui-1), T = U1 xor ... xor Uc.
std::vector<uint8_t> first_block(std::string_view password, std::string_view salt, uint32_t iterations) {
  std::vector<uint8_t> message(salt.begin(), salt.end());
  // These four bytes are the block number in big-endian order. One block is enough because the
  // stored hash has 32 bytes, the size of one SHA-256 result.
  message.insert(message.end(), {0, 0, 0, 1});
  std::vector<uint8_t> u = hmac_sha256(password, message);
  std::vector<uint8_t> t = u;
  // Starts at 1 because t already holds U1. A count of 1 skips the loop.
  for (uint32_t i = 1; i < iterations; ++i) {
    u = hmac_sha256(password, u);
    for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
  }
  return t;
}

std::string verifier(std::string_view iterations, std::string_view salt, std::string_view hash) {
  return "pbkdf2_sha256$" + std::string(iterations) + "$" + std::string(salt) + "$" + std::string(hash);
}

std::string verifier_for(std::string_view password, std::string_view salt, uint32_t iterations) {
  return verifier(std::to_string(iterations), salt, base64(first_block(password, salt, iterations)));
}

TEST(SafetyPassword, DerivesTheRfc7914Pbkdf2Sha256Vectors) {
  struct Vector {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* derived_hex;  // the first 32 bytes of the RFC's 64-byte result
  };
  const Vector vectors[] = {
      {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
      {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
  };
  for (const auto& v : vectors) {
    // PBKDF2 builds its output block by block, so the first 32 bytes of a longer result are the
    // same as a 32-byte derivation.
    const std::string stored = verifier(std::to_string(v.iterations), v.salt, base64(from_hex(v.derived_hex)));
    EXPECT_TRUE(safety_password_matches(stored, v.password)) << v.password;
    EXPECT_FALSE(safety_password_matches(stored, std::string(v.password) + " ")) << v.password;
    EXPECT_FALSE(safety_password_matches(stored, "")) << v.password;
  }
}

TEST(SafetyPassword, MatchesTheStepByStepDerivationAtItsEdges) {
  struct Case {
    std::string password;
    std::string salt;
    uint32_t iterations;
  };
  // HMAC-SHA256 has a block of 64 bytes, which makes 65 the shortest password that is hashed
  // first.
  const Case cases[] = {
      {"secret", "", 3},                     // empty salt: the first message is 00 00 00 01 alone
      {"secret", "s", 1},                    // one iteration: the first HMAC alone
      {"", "salt", 2},                       // no password at all
      {std::string(65, 'k'), "salt", 2},     // longer than the HMAC block: hashed first
      {"pässwörd ✓", "sel-ü", 5},            // UTF-8 bytes as they stand
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(safety_password_matches(verifier_for(c.password, c.salt, c.iterations), c.password))
        << c.password.size() << "-byte password, salt '" << c.salt << "'";
  }
}

TEST(SafetyPassword, KeyLongerThanTheBlockActsAsItsSha256Digest) {
  const std::string long_password(100, 'p');
  std::string digest(32, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(long_password.data()), long_password.size(),
         reinterpret_cast<unsigned char*>(digest.data()));
  const std::string stored = verifier_for(long_password, "salt", 4);
  // HMAC swaps a key of more than 64 bytes for its digest, so the 100-byte password and its raw
  // 32-byte digest lead to the same hash. The third check shows that a long password is not simply
  // cut at 64 bytes.
  EXPECT_TRUE(safety_password_matches(stored, long_password));
  EXPECT_TRUE(safety_password_matches(stored, digest));
  EXPECT_FALSE(safety_password_matches(stored, long_password.substr(0, 64)));
}

TEST(SafetyPassword, RefusesEveryMalformedVerifierEvenWithTheRightPassword) {
  // The hash belongs to "pw", "salt" and 12 iterations, so a variant below that was still read as
  // those values would match. The asserts show that the count itself may carry one plus sign or
  // leading zeros.
  const std::string hash = base64(first_block("pw", "salt", 12));
  ASSERT_TRUE(safety_password_matches(verifier("12", "salt", hash), "pw"));
  ASSERT_TRUE(safety_password_matches(verifier("+12", "salt", hash), "pw"));
  ASSERT_TRUE(safety_password_matches(verifier("0012", "salt", hash), "pw"));

  // The 44th character is padding; the 43rd carries two unused bits, which must be zero.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string stray_bits = hash;
  stray_bits[42] = alphabet[alphabet.find(hash[42]) | 1];
  // Both 31 and 33 bytes also encode to 44 characters, so the text length cannot reveal them and
  // the decoded size has to be checked.
  const std::string short_hash = base64(std::vector<uint8_t>(31, 7));
  const std::string long_hash = base64(std::vector<uint8_t>(33, 7));

  // There must be exactly four fields between the dollar signs. One more sign, in the salt or at
  // the end, makes five, and leaving the salt out makes three. An empty salt still counts as a
  // field, as an earlier case shows.
  const std::string refused[] = {
      "PBKDF2_SHA256$12$salt$" + hash,
      "pbkdf2_sha512$12$salt$" + hash,
      "pbkdf2_sha256$12$sa$lt$" + hash,
      "pbkdf2_sha256$12$" + hash,
      "pbkdf2_sha256$12$salt$" + hash + "$",
      verifier("0", "salt", hash),
      verifier("1000001", "salt", hash),
      verifier("4294967308", "salt", hash),  // 12 after a 32-bit wrap
      verifier("-5", "salt", hash),
      verifier("12a", "salt", hash),
      verifier(" 12", "salt", hash),
      verifier("", "salt", hash),
      verifier("+", "salt", hash),
      verifier("++12", "salt", hash),
      verifier("12", "salt", hash.substr(0, 43)),
      verifier("12", "salt", hash + "="),
      verifier("12", "salt", " " + hash),
      verifier("12", "salt", hash.substr(0, 20) + "\n" + hash.substr(20)),
      verifier("12", "salt", short_hash),
      verifier("12", "salt", long_hash),
      verifier("12", "salt", ""),
      verifier("12", "salt", stray_bits),
  };
  for (const auto& stored : refused) EXPECT_FALSE(safety_password_matches(stored, "pw")) << stored;
}

TEST(SafetyPassword, IterationBoundIsInclusive) {
  std::vector<uint8_t> key(32);
  // This is the highest count accepted, as 1000001 is among the refused ones above. The arguments
  // 2 and 1 are the byte lengths of "pw" and "s" and must change with them.
  PKCS5_PBKDF2_HMAC("pw", 2, reinterpret_cast<const unsigned char*>("s"), 1, 1'000'000, EVP_sha256(), 32, key.data());
  EXPECT_TRUE(safety_password_matches(verifier("1000000", "s", base64(key)), "pw"));
}

TEST(StrictBase64, DecodesOnlyTheCanonicalForm) {
  struct Case {
    const char* text;
    // No value means the text is refused, whereas an empty string is a successful decoding to zero
    // bytes.
    std::optional<std::string> decoded;
  };
  // The text +/+/ stands for the 6-bit values 62, 63, 62, 63. Joined and cut into bytes, 111110
  // 111111 111110 111111 becomes fb ff bf, so this case covers both symbols of the standard
  // alphabet.
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {"Zg=", std::nullopt},
      {"Zg", std::nullopt},
      {"Zh==", std::nullopt},       // unused bits set
      {"Zm9=", std::nullopt},       // unused bits set
      {"Zg==Zg==", std::nullopt},   // padding inside
      {"Z===", std::nullopt},
      {"====", std::nullopt},
      {"Zm 9v", std::nullopt},
      {"Zm9v\n", std::nullopt},
      {"-_-_", std::nullopt},       // the URL-safe alphabet is another encoding
      {"Zm9v====", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_base64_strict(c.text);
    if (!c.decoded) {
      EXPECT_FALSE(decoded.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.decoded) << c.text;
  }
}

TEST(BytesMatch, NeedsExactlyThirtyTwoEqualBytes) {
  std::array<uint8_t, 32> key{};
  key.fill(9);
  const std::vector<uint8_t> same(32, 9);
  std::vector<uint8_t> last_differs = same;
  // With just the final byte changed, a comparison that stops early would wrongly succeed.
  last_differs.back() = 8;
  EXPECT_TRUE(bytes_match(key, same));
  EXPECT_FALSE(bytes_match(key, last_differs));
  // Here the bytes present all agree with the key, so the refusal rests on the length alone.
  EXPECT_FALSE(bytes_match(key, std::vector<uint8_t>(31, 9)));
  EXPECT_FALSE(bytes_match(key, std::vector<uint8_t>(33, 9)));
}

// A wrong, a missing and a non-text password share this body, so the answer does not tell the
// caller which it was.
const Json incorrect = Json::parse(R"({"code":"safety_password_invalid","error":"The safety password is incorrect."})");

TEST(AuthorizeTemplateMutation, WithoutAVerifierAnyPasswordPassesAndIsDropped) {
  // A verifier that is null, empty or not a string counts as none, and safetyPasswordRequired
  // alone does not turn the check on.
  const Json profiles[] = {
      Json::object(),
      Json{{"safetyPasswordVerifier", nullptr}},
      Json{{"safetyPasswordVerifier", ""}},
      Json{{"safetyPasswordVerifier", 42}},
      Json{{"safetyPasswordRequired", true}},
  };
  for (const auto& profile : profiles) {
    // The call edits the body in place, so each round builds its own. The password must go even
    // when nothing was compared with it.
    Json body = {{"name", "Template"}, {"safetyPassword", "anything"}};
    ASSERT_TRUE(authorize_template_mutation(profile, body)) << profile;
    EXPECT_EQ(body, (Json{{"name", "Template"}})) << profile;
  }
}

TEST(AuthorizeTemplateMutation, AnswersEachRefusalWithItsStatusAndText) {
  const Json profile = {{"safetyPasswordVerifier", verifier_for("open sesame", "NaCl", 50)}};
  struct Case {
    const char* label;
    Json body;
    int status;
    Json error;
  };
  const Case cases[] = {
      {"wrong password", {{"safetyPassword", "open sesame!"}}, 403, incorrect},
      {"trailing space", {{"safetyPassword", "open sesame "}}, 403, incorrect},
      {"no password", Json::object(), 403, incorrect},
      {"password as a number", {{"safetyPassword", 12}}, 403, incorrect},
      {"array body", Json::array({"open sesame"}), 403, incorrect},
  };
  for (const auto& c : cases) {
    // Works on a copy so that the last check can show that a refusal leaves the body as it came,
    // password included.
    Json body = c.body;
    const auto outcome = authorize_template_mutation(profile, body);
    ASSERT_FALSE(outcome) << c.label;
    EXPECT_EQ(outcome.error().status, c.status) << c.label;
    EXPECT_EQ(outcome.error().body, c.error) << c.label;
    EXPECT_EQ(body, c.body) << c.label;
  }

  // An array gets 400 here but 403 in the table above. With a verifier set, the failed password
  // decides the answer before the shape of the body does.
  Json not_an_object = Json::array();
  const auto refused = authorize_template_mutation(Json::object(), not_an_object);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 400);
  EXPECT_EQ(refused.error().body, (Json{{"error", "A JSON object is required."}}));
}

TEST(AuthorizeTemplateMutation, TheRightPasswordPassesAndIsDropped) {
  const Json profile = {{"safetyPasswordVerifier", verifier_for("open sesame", "NaCl", 50)}};
  Json body = {{"id", "t-1"}, {"safetyPassword", "open sesame"}};
  ASSERT_TRUE(authorize_template_mutation(profile, body));
  EXPECT_EQ(body, (Json{{"id", "t-1"}}));
}

}  // namespace
}  // namespace tolvane::private_server
