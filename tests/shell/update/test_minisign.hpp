/*
 * Makes minisign keys and signatures in memory, so update tests can sign any payload without a key
 * file. A key object creates its pair when constructed, and its two setting methods wrap the
 * public key and the signatures in the text format of minisign files, then base64 the whole file
 * once more.
 */
#pragma once

#include <sodium.h>

#include <array>
#include <string>

namespace tolvane::testing {

inline std::string base64(const std::string& bytes) {
  // The length macro counts a terminating zero: 3 bytes give 5, cut to 4 below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

// A minisign key pair made for one test, signing the way minisign does.
struct TestSigningKey {
  // The id is random and independent of the key pair, so a test can copy it onto another key.
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};

  TestSigningKey() {
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(public_key.data(), secret_key.data());
    randombytes_buf(key_id.data(), key_id.size());
  }

  // Base64 of the public key file, as the build setting holds it.
  std::string public_key_setting() const {
    // The line is 2 + 8 + 32 = 42 bytes before encoding.
    std::string line = "Ed" + std::string(key_id.begin(), key_id.end()) + std::string(public_key.begin(), public_key.end());
    return base64("untrusted comment: minisign public key\n" + base64(line) + "\n");
  }

  std::string sign_raw(const std::string& message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret_key.data());
    return signature;
  }

  // Base64 of the signature file of `file`: prehashed ("ED") or legacy ("Ed").
  std::string signature_setting(const std::string& file, bool prehashed = true,
                                const std::string& trusted_comment = "timestamp:1765000000\tfile:tolvane") const {
    std::string signed_bytes = file;
    if (prehashed) {
      // Prehashed signatures cover the 64-byte BLAKE2b digest of the file instead of its contents.
      std::string digest(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                         reinterpret_cast<const unsigned char*>(file.data()), file.size(), nullptr, 0);
      signed_bytes = digest;
    }
    const std::string signature = sign_raw(signed_bytes);
    // The two-letter tag must agree with what was signed, since it tells a verifier whether to
    // hash the file first.
    const std::string line = std::string(prehashed ? "ED" : "Ed") + std::string(key_id.begin(), key_id.end()) + signature;
    // This second signature covers the first one plus the comment, so altering the comment breaks
    // it while the file signature still holds.
    const std::string global = sign_raw(signature + trusted_comment);
    return base64("untrusted comment: signature from minisign secret key\n" + base64(line) + "\ntrusted comment: " +
                  trusted_comment + "\n" + base64(global) + "\n");
  }
};

}  // namespace tolvane::testing
