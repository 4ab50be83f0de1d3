#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane::support {

// Fills the buffer from the operating system's CSPRNG (getrandom); aborts if it cannot.
void fill_random(uint8_t* buffer, size_t size);

}  // namespace tolvane::support
