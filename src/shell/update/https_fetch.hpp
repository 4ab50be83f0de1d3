#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace tolvane::shell::update {

// How the updater reaches its server: HTTPS only, the peer's certificate and name
// always verified.
struct FetchSettings {
  std::string ca_file;          // empty: the system's certificate authorities
  std::string user_agent = "TOLVANE";
  long connect_timeout_seconds = 30;
  long stall_timeout_seconds = 60;  // abort when nothing arrives for this long
};

struct TextAnswer {
  long status = 0;
  std::string body;
};

// GETs a small document (at most `max_bytes`) into memory.
Result<TextAnswer> fetch_text(const std::string& url, const FetchSettings& settings, size_t max_bytes);

// What a streamed download reports as it goes; `on_data` returns false to abort.
struct DownloadSink {
  std::function<void(std::optional<uint64_t> content_length)> on_start;
  std::function<bool(const char* data, size_t length)> on_data;
};

// GETs a file, handing its bytes to the sink; answers the HTTP status. A body cut short
// of its announced length is an error.
Result<long> fetch_stream(const std::string& url, const FetchSettings& settings, const DownloadSink& sink);

}  // namespace tolvane::shell::update
