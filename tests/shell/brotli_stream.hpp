#pragma once

#include <brotli/encode.h>

#include <string>
#include <vector>

// Bytes as one brotli stream, the way the build embeds the front end's files.
inline std::vector<unsigned char> brotli(const std::string& bytes) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size, out.data());
  out.resize(size);
  return out;
}
