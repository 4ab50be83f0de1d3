// Finds a front-end file compiled into the program and inflates it, with its MIME type.
#include "shell/embedded_assets.hpp"

#include <brotli/decode.h>

#include <array>

#include "support/text.hpp"

namespace tolvane::shell {

namespace {

// Maps a request path to a table entry and returns its bytes inflated, with a MIME type chosen by
// the key's extension. The lookup turns the path into candidate keys, scans the table for each in
// turn and inflates the first match. An entry that does not inflate counts as not found, so the
// next candidate is tried. Nothing is cached: a repeated request inflates again.
std::optional<std::string> decompress(std::span<const unsigned char> stream) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  std::string out;
  out.reserve(stream.size());
  const uint8_t* next_in = stream.data();
  size_t available_in = stream.size();
  std::array<uint8_t, 4096> chunk;
  BrotliDecoderResult result;
  // Only the bytes written in a round are appended: 10,000 bytes can come out as 4096, 4096 and
  // 1808.
  do {
    uint8_t* next_out = chunk.data();
    size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // A truncated stream leaves the loop asking for more input, and bytes left over after the
  // stream's end are refused as well.
  const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
  BrotliDecoderDestroyInstance(decoder);
  if (!complete) return std::nullopt;
  return out;
}

std::string key_for(const std::string& path) { return path.starts_with('/') ? path : "/" + path; }

std::optional<ServedAsset> load(std::span<const EmbeddedAsset> table, const std::string& key) {
  for (const auto& asset : table) {
    if (asset.key != key) continue;
    auto bytes = decompress(asset.brotli_stream);
    if (!bytes) return std::nullopt;
    return ServedAsset{key, mime_type_for_key(key), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace

std::string mime_type_for_key(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".csv", "text/csv"},
      {".txt", "text/plain"},
  }};
  // The comparison is case-sensitive, so "/logo.PNG" gets the fallback type.
  for (const auto& [extension, type] : types) {
    if (key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> lookup_asset(std::span<const EmbeddedAsset> table, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = support::lossy_utf8(support::percent_decode(request_path));
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // "/docs/" has become "docs" here and tries /docs, /docs.html, /docs/index.html, then
  // /index.html. The exact name comes first, so a fallback cannot hide a real file.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if (auto found = load(table, key_for(candidate))) return found;
  }
  return std::nullopt;
}

}  // namespace tolvane::shell
