// Random bytes from the operating system.
#include "support/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace tolvane::support {

void fill_random(uint8_t* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no safe fallback for identifiers and secrets
    }
    filled += static_cast<size_t>(got);
  }
}

}  // namespace tolvane::support
