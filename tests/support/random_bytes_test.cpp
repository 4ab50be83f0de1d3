#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/random_bytes.hpp"

using namespace tolvane::support;

TEST(RandomBytes, SourceUsesEveryBitPosition) {
  // A broken source (zeros, a constant) leaves some bit of 4 KiB unset or always set.
  std::array<uint8_t, 4096> buffer{};
  fill_random(buffer.data(), buffer.size());
  uint8_t any = 0, all = 0xff;
  for (uint8_t b : buffer) any |= b, all &= b;
  EXPECT_EQ(any, 0xff);
  EXPECT_EQ(all, 0x00);
}
