// Reads minisign keys and signatures and verifies a file against them.
#include "shell/update/minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "support/text.hpp"

namespace tolvane::shell::update {

namespace {

// Parses minisign key and signature texts into fixed-size arrays and checks a file on disk with
// libsodium. Both parsers accept the plain text or its base64 form, split it into lines and insist
// on exact decoded sizes before copying bytes out. The verifier then compares key ids, reads the
// file once, checks the file's signature and last the global signature. Its result is a success
// only when all of these steps pass.
constexpr size_t max_legacy_file_bytes = size_t{1} << 30;

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
  // Room for three bytes per four characters, plus three for a last incomplete group. A
  // 56-character key line gets 45 bytes and is cut to its real 42 below.
  std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
  size_t length = 0;
  // Given an end pointer, libsodium stops at the first foreign character without failing, so the
  // text counts as base64 only if the end is reached.
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line, but blank lines in between are kept, because the parsers
  // go by line position. "a\r\nb\n" gives "a" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The file's text: given as is when it already reads as one, else decoded from base64.
std::optional<std::string> file_text(std::string_view encoded) {
  const std::string trimmed = std::string(support::trim_unicode_whitespace(encoded));
  if (trimmed.starts_with("untrusted comment:")) return trimmed;
  auto bytes = decode_base64(trimmed);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool sodium_ready() {
  // sodium_init answers 0 the first time and 1 if already initialised, so only a negative value is
  // a failure. The static keeps the result for later calls.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view encoded) {
  const auto invalid = fail("The update public key is not a minisign public key.");
  auto text = file_text(encoded);
  if (!text) return invalid;
  const auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) return invalid;
  auto bytes = decode_base64(support::trim_unicode_whitespace(lines[1]));
  // The 42 bytes are the two algorithm letters, 8 of key id and 32 of key, hence the copy offsets
  // 2 and 10.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return invalid;
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view encoded) {
  const auto invalid = fail("The update's signature is not a minisign signature.");
  auto text = file_text(encoded);
  if (!text) return invalid;
  const auto lines = lines_of(*text);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
    return invalid;
  auto bytes = decode_base64(support::trim_unicode_whitespace(lines[1]));
  auto global = decode_base64(support::trim_unicode_whitespace(lines[3]));
  // The signature line holds 2 + 8 + 64 = 74 bytes: algorithm, key id and signature. The global
  // signature stands alone with 64.
  if (!bytes || bytes->size() != 74 || !global || global->size() != 64) return invalid;
  MinisignSignature signature;
  // Only the case of the second letter differs between the two forms, and it decides what
  // verify_minisign_file feeds to the check.
  const std::string algorithm(bytes->begin(), bytes->begin() + 2);
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm != "Ed") {
    return invalid;
  }
  std::memcpy(signature.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(signature.signature.data(), bytes->data() + 10, 64);
  // Kept untrimmed, since the global signature covers these bytes and a changed space would make
  // it fail.
  signature.trusted_comment = lines[2].substr(trusted_prefix.size());
  std::memcpy(signature.global_signature.data(), global->data(), 64);
  return signature;
}

std::string key_id_text(const std::array<uint8_t, 8>& key_id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Testing before the decrement lets an unsigned index run from 7 down to 0. Bytes 01 23 45 67 89
  // AB CD EF print as EFCDAB8967452301.
  for (size_t i = key_id.size(); i-- > 0;) {
    text += digits[key_id[i] >> 4];
    text += digits[key_id[i] & 15];
  }
  return text;
}

Status verify_minisign_file(const std::filesystem::path& file, const MinisignSignature& signature,
                            const MinisignPublicKey& key) {
  if (!sodium_ready()) return fail("The signature check could not start.");
  // The id is just a label that allows a clearer message; the signature checks below decide.
  if (signature.key_id != key.key_id)
    return fail("The update is signed with another key (key id " + key_id_text(signature.key_id) +
                ", expected " + key_id_text(key.key_id) + ").");

  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("Unable to read the downloaded update: " + support::os_error_text(errno));
  crypto_generichash_state digest_state;
  // Unkeyed BLAKE2b with the longest output, 64 bytes, as the prehashed form requires.
  crypto_generichash_init(&digest_state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<uint8_t> whole;  // the legacy form signs the file itself
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first because close may change errno.
      const int error = errno;
      ::close(fd);
      return fail("Unable to read the downloaded update: " + support::os_error_text(error));
    }
    if (got == 0) break;
    if (signature.prehashed) {
      crypto_generichash_update(&digest_state, buffer.data(), static_cast<size_t>(got));
    } else {
      // The legacy form needs the whole file in memory, so its size is capped at 1 GiB. The
      // prehashed form keeps only the digest state and one 64 KiB buffer.
      if (whole.size() + static_cast<size_t>(got) > max_legacy_file_bytes) {
        ::close(fd);
        return fail("The downloaded update is too large to check.");
      }
      whole.insert(whole.end(), buffer.begin(), buffer.begin() + got);
    }
  }
  ::close(fd);

  bool valid = false;
  if (signature.prehashed) {
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&digest_state, digest.data(), digest.size());
    valid = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) == 0;
  } else {
    valid = crypto_sign_verify_detached(signature.signature.data(), whole.data(), whole.size(), key.key.data()) == 0;
  }
  if (!valid) return fail("The update's signature does not match the downloaded file.");

  // The global signature covers the 64 signature bytes followed directly by the trusted comment,
  // which ties that comment to this one signature.
  std::vector<uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0)
    return fail("The update's signature comment has been altered.");
  return {};
}

}  // namespace tolvane::shell::update
