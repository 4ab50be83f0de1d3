#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tolvane::support {

using SystemTime = std::chrono::system_clock::time_point;

// RFC 3339 in UTC with the offset "+00:00"; a fraction of 3, 6 or 9 digits only when non-zero.
std::string format_rfc3339(SystemTime time);
std::string now_rfc3339();

int64_t epoch_millis(SystemTime time);
int64_t now_epoch_millis();

}  // namespace tolvane::support
