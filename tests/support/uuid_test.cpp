/*
 * Checks generated ids for shape and repeats, and the formatter on fixed bytes.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/uuid.hpp"

using namespace tolvane::support;

TEST(Uuid, NewIdsAreLowerCaseVersion4AndDistinct) {
  const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = new_uuid_v4();
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, FormatSetsVersionAndVariantBitsOnly) {
  std::array<uint8_t, 16> all_ones;
  all_ones.fill(0xff);
  // Only two bytes change: the seventh gets high digit 4, and the ninth gets top bits 10, so ff
  // becomes bf and 00 becomes 80.
  EXPECT_EQ(format_uuid_v4(all_ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  std::array<uint8_t, 16> zeros{};
  EXPECT_EQ(format_uuid_v4(zeros), "00000000-0000-4000-8000-000000000000");
}
