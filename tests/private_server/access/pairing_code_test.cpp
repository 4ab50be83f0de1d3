/*
 * Follows a pairing code from its creation to its replacement. A PairingCodes object carries the
 * state between calls: accept_pairing_code compares a guess and may change that state, and
 * current_pairing_code reads the code back. The order of calls within a test therefore matters,
 * since wrong guesses on one object add up.
 */
#include <gtest/gtest.h>

#include <set>

#include "private_server/api/access_state.hpp"
#include "private_server/api/pairing_code.hpp"

namespace tolvane::private_server {
namespace {

TEST(PairingCode, IsEightUnambiguousSymbolsThatUseTheWholeAlphabet) {
  for (const char confusable : std::string_view("0O1I")) {
    EXPECT_EQ(pairing_code_alphabet.find(confusable), std::string_view::npos) << confusable;
  }
  std::set<char> symbols;
  std::set<std::string> codes;
  // This many codes give 500 * pairing_code_length symbols, so one that never turns up points to
  // the generator and not to chance.
  for (int i = 0; i < 500; ++i) {
    const std::string code = new_pairing_code();
    ASSERT_EQ(code.size(), pairing_code_length) << code;
    for (const char c : code) ASSERT_NE(pairing_code_alphabet.find(c), std::string_view::npos) << code;
    symbols.insert(code.begin(), code.end());
    codes.insert(code);
  }
  EXPECT_EQ(symbols.size(), pairing_code_alphabet.size());
  EXPECT_EQ(codes.size(), 500u);
}

TEST(PairingCode, OnlyTheExactCurrentCodeIsAccepted) {
  PairingCodes codes;
  codes.current = "K7PX2MQA";
  EXPECT_TRUE(accept_pairing_code(codes, "K7PX2MQA"));
  for (const char* wrong : {"k7px2mqa", "K7PX2MQ", "K7PX2MQAB", " K7PX2MQA", ""}) {
    // A fresh object for each guess keeps the wrong ones from adding up to the limit and replacing
    // the code halfway through the loop.
    PairingCodes fresh;
    fresh.current = "K7PX2MQA";
    EXPECT_FALSE(accept_pairing_code(fresh, std::string_view(wrong))) << '"' << wrong << '"';
  }
  EXPECT_FALSE(accept_pairing_code(codes, std::nullopt));
}

TEST(PairingCode, WithoutLanSharingNothingIsAccepted) {
  auto access = make_access_state(false);
  EXPECT_FALSE(current_pairing_code(access->pairing));
  // An empty guess must not count as equal to a code that was never set.
  EXPECT_FALSE(accept_pairing_code(access->pairing, std::string_view("")));
  EXPECT_FALSE(accept_pairing_code(access->pairing, std::nullopt));
}

TEST(PairingCode, EachStartWithLanSharingHasItsOwnCode) {
  const auto first = current_pairing_code(make_access_state(true)->pairing);
  const auto second = current_pairing_code(make_access_state(true)->pairing);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
}

TEST(PairingCode, FiveWrongCodesReplaceIt) {
  PairingCodes codes;
  codes.current = "K7PX2MQA";
  // Stops one guess short of the limit, so that the next wrong one is the guess that replaces the
  // code.
  for (int i = 0; i < pairing_code_attempt_limit - 1; ++i) EXPECT_FALSE(accept_pairing_code(codes, "WRONG123"));
  // A missing code is no guess and does not count.
  EXPECT_FALSE(accept_pairing_code(codes, std::nullopt));
  EXPECT_EQ(current_pairing_code(codes), "K7PX2MQA");

  EXPECT_FALSE(accept_pairing_code(codes, "WRONG123"));
  const auto replaced = current_pairing_code(codes);
  ASSERT_TRUE(replaced);
  EXPECT_NE(*replaced, "K7PX2MQA");
  // The retired code is now a wrong guess itself and costs the new code one attempt. That is why
  // the next loop runs to the limit minus 2: with five attempts, 1 + 3 = 4 leaves the new code in
  // place.
  EXPECT_FALSE(accept_pairing_code(codes, "K7PX2MQA"));

  // The new code gets a full set of attempts of its own.
  for (int i = 0; i < pairing_code_attempt_limit - 2; ++i) EXPECT_FALSE(accept_pairing_code(codes, "WRONG123"));
  EXPECT_EQ(current_pairing_code(codes), replaced);
  EXPECT_TRUE(accept_pairing_code(codes, *replaced));
}

}  // namespace
}  // namespace tolvane::private_server
