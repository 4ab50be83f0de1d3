// RFC 3339 texts and epoch milliseconds.
#include "support/time.hpp"

#include <cstdio>
#include <ctime>

namespace tolvane::support {

std::string format_rfc3339(SystemTime time) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(time.time_since_epoch());
  // floor rounds down where a plain cast would round towards zero, which keeps nanos in 0 to
  // 999999999 before 1970 too. Half a second before the epoch gives whole = -1 and nanos =
  // 500000000, printed as 23:59:59.500.
  auto whole = floor<seconds>(since_epoch);
  const int64_t nanos = (since_epoch - whole).count();

  const std::time_t seconds_value = static_cast<std::time_t>(whole.count());
  std::tm utc{};
  gmtime_r(&seconds_value, &utc);
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900,
                             utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string text(buffer, static_cast<size_t>(length));
  if (nanos != 0) {
    // Picks the shortest width that loses nothing: 250000000 prints ".250", 250001000 prints
    // ".250001", and 250001001 needs all nine digits.
    if (nanos % 1000000 == 0) {
      length = std::snprintf(buffer, sizeof buffer, ".%03lld", static_cast<long long>(nanos / 1000000));
    } else if (nanos % 1000 == 0) {
      length = std::snprintf(buffer, sizeof buffer, ".%06lld", static_cast<long long>(nanos / 1000));
    } else {
      length = std::snprintf(buffer, sizeof buffer, ".%09lld", static_cast<long long>(nanos));
    }
    text.append(buffer, static_cast<size_t>(length));
  }
  return text + "+00:00";
}

std::string now_rfc3339() { return format_rfc3339(std::chrono::system_clock::now()); }

// This cast truncates towards zero, unlike the floor in format_rfc3339: 1.5 ms before the epoch
// gives -1.
int64_t epoch_millis(SystemTime time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

int64_t now_epoch_millis() { return epoch_millis(std::chrono::system_clock::now()); }

}  // namespace tolvane::support
