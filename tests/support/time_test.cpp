/*
 * Compares formatted UTC times and epoch milliseconds with fixed values, then checks the
 * current-time functions against the system clock by range and shape, as their exact result cannot
 * be known.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/time.hpp"

using namespace tolvane::support;
using namespace std::chrono;

// Fractions come in groups of three digits: 120ms stays .120, 5us needs six digits, and zero drops
// the point too.
TEST(Time, Rfc3339UsesNumericOffsetAndShortestExactFraction) {
  const SystemTime base = sys_days{2026y / December / 17} + 19h + 58min + 31s;
  const struct {
    nanoseconds fraction;
    const char* expected;
  } cases[] = {
      {0ns, "2026-12-17T19:58:31+00:00"},
      {120ms, "2026-12-17T19:58:31.120+00:00"},
      {1ms, "2026-12-17T19:58:31.001+00:00"},
      {123456us, "2026-12-17T19:58:31.123456+00:00"},
      {5us, "2026-12-17T19:58:31.000005+00:00"},
      {123456789ns, "2026-12-17T19:58:31.123456789+00:00"},
      {7ns, "2026-12-17T19:58:31.000000007+00:00"},
  };
  for (const auto& c : cases) {
    // Adding nanoseconds can give a finer type than the system clock's own, hence the explicit
    // cast.
    EXPECT_EQ(format_rfc3339(time_point_cast<system_clock::duration>(base + c.fraction)), c.expected);
  }
}

TEST(Time, LeapDayAndEpoch) {
  EXPECT_EQ(format_rfc3339(sys_days{2024y / February / 29}), "2024-02-29T00:00:00+00:00");
  EXPECT_EQ(format_rfc3339(SystemTime{}), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(epoch_millis(SystemTime{} + 1500ms), 1500);
}

TEST(Time, NowAgreesWithTheClock) {
  const int64_t before = epoch_millis(system_clock::now());
  const int64_t now = now_epoch_millis();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 5000);
  // The fraction is optional because the current time may fall on a whole second.
  EXPECT_TRUE(std::regex_match(now_rfc3339(), std::regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$)")));
}
