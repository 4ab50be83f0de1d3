#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "private_server/database/stored_records.hpp"

namespace tolvane::private_server {
namespace {

// A burst of first callers, each asking for a value whose making asks for another name of the
// same memo: every name is made once and kept, also more names than the memo holds at first.
TEST(Memo, BurstOfFirstCallersMakesEachNestedValueOnceAndKeepsIt) {
  Memo memo;
  std::atomic<int> outer_made = 0;
  std::atomic<int> inner_made = 0;
  auto ask = [&] {
    return memo.remembered<std::string>("table", [&] {
      ++outer_made;
      const auto fields = memo.remembered<std::string>("fields", [&] {
        ++inner_made;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::string("fields");
      });
      return *fields + "+table";
    });
  };
  std::vector<std::thread> callers;
  std::vector<std::string> answers(32);
  for (size_t i = 0; i < answers.size(); ++i) callers.emplace_back([&, i] { answers[i] = *ask(); });
  for (auto& caller : callers) caller.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, "fields+table");
  EXPECT_EQ(outer_made, 1);
  EXPECT_EQ(inner_made, 1);
  EXPECT_EQ(*ask(), "fields+table");
  EXPECT_EQ(outer_made, 1);
}

TEST(Memo, NamesBeyondItsRoomAreMadeForEachCallerAndNotKept) {
  Memo memo;
  for (int i = 0; i < 6; ++i) memo.remembered<int>("name " + std::to_string(i), [i] { return i; });
  int made = 0;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(*memo.remembered<int>("one more", [&] { return ++made; }), round + 1);
  }
  EXPECT_EQ(*memo.remembered<int>("name 3", [] { return -1; }), 3);
}

// Reusing a name with another type keeps a second value instead of reading the first as
// the wrong type.
TEST(Memo, KeepsOneValuePerNameAndType) {
  Memo memo;
  EXPECT_EQ(*memo.remembered<std::string>("answer", [] { return std::string("text"); }), "text");
  EXPECT_EQ(*memo.remembered<std::vector<int>>("answer", [] { return std::vector<int>{1, 2, 3}; }),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(*memo.remembered<std::string>("answer", [] { return std::string("made again"); }), "text");
  EXPECT_EQ(memo.remembered<std::vector<int>>("answer", [] { return std::vector<int>{}; })->size(), 3u);
}

}  // namespace
}  // namespace tolvane::private_server
