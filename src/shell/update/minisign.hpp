#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tolvane::shell::update {

// A minisign public key: its 8-byte key id and the Ed25519 key.
struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// A minisign signature of one file.
struct MinisignSignature {
  bool prehashed = false;  // "ED": the BLAKE2b-512 digest of the file was signed; "Ed": the file itself
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};  // over the signature and the trusted comment
};

// Reads a public key given as standard base64 of the key file's text (a comment line
// and the key line), or as that text itself.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view encoded);

// Reads a signature given as standard base64 of the signature file's text, or as that
// text itself.
Result<MinisignSignature> parse_minisign_signature(std::string_view encoded);

// The key id as minisign prints it: 16 upper-case hex digits, last byte first.
std::string key_id_text(const std::array<uint8_t, 8>& key_id);

// Checks the file against the signature and key: same key id, a valid signature of the
// file (or of its digest), and a valid global signature over the trusted comment.
Status verify_minisign_file(const std::filesystem::path& file, const MinisignSignature& signature,
                            const MinisignPublicKey& key);

}  // namespace tolvane::shell::update
