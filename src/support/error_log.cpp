// Error records on standard error, where the desktop session journals them.
#include "support/error_log.hpp"

#include <unistd.h>

#include <string>

namespace tolvane::support {

void write_error_log(std::string_view message) {
  std::string record = "ERROR ";
  record.append(message);
  // A line break inside the message would read as a second record.
  for (char& c : record) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  record += '\n';
  // One write, so records from different threads never interleave.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, record.data(), record.size());
}

}  // namespace tolvane::support
