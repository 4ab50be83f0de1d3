// The row filters' term search against std::string_view::find, on texts long and short enough
// to take both the sixteen-place steps and the byte-by-byte end.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "private_server/api/text_search.hpp"

namespace tolvane::private_server {
namespace {

TEST(TextSearch, FindsExactlyWhatFindFinds) {
  struct Case {
    std::string text;
    std::string term;
  };
  using namespace std::string_literals;
  const std::string long_text = "quarterly maintenance contract payment\0inv-7701\0harbour tower owners"s;
  const Case cases[] = {
      {"", ""},
      {"", "a"},
      {"a", "a"},
      {"ab", "abc"},
      {"noor", "noor"},
      {"al noor facilities", "noor"},
      {"al noo facilities noor", "noor"},   // a first-byte place that fails before the match
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxnr", "nr"},
      {"nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxr", "nr"},  // first and last bytes too far apart
      {std::string(40, 'a') + "ab", std::string(17, 'a') + "b"},
      {"payee\0memo"s, "e\0m"s},
      {long_text, "inv-77"},
      {long_text, "owners"},   // ends at the text's last byte
      {long_text, "ownerz"},
      {long_text, "quarterly maintenance contract payment"},
      {"\xc3\x89lodie marchand", "\xc3\x89lo"},
  };
  for (const auto& [text, term] : cases) {
    EXPECT_EQ(text_contains(text, term), text.find(term) != std::string::npos) << text << " / " << term;
  }

  // Texts of few letters, so terms are often found, at every offset and length near the steps.
  std::mt19937 random(7);
  const auto letters = [&](size_t size) {
    std::string text(size, 'a');
    for (char& c : text) c = static_cast<char>('a' + random() % 3);
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = letters(random() % 70);
    const std::string term =
        random() % 4 ? letters(1 + random() % 6) : text.substr(random() % (text.size() + 1), random() % 20);
    ASSERT_EQ(text_contains(text, term), text.find(term) != std::string::npos) << text << " / " << term;
  }
}

}  // namespace
}  // namespace tolvane::private_server
