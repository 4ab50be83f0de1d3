/*
 * Checks the text helpers on literal inputs, with non-ASCII characters written as byte escapes so
 * that the expected bytes do not depend on the source encoding. Most tests loop over a table of
 * input and expected result. The cases concentrate on malformed input, which these helpers keep,
 * replace or reject rather than fail on.
 */
#include <gtest/gtest.h>

#include "support/text.hpp"

using namespace tolvane::support;

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnlyAtTheEnds) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"  payee  ", "payee"},
      {"\t\n\r\v\f x \n", "x"},
      {"\xc2\xa0\xe3\x80\x80name\xe2\x80\xa8\xc2\x85", "name"},  // NBSP, ideographic space, line separator, NEL
      {"a \xc2\xa0 b", "a \xc2\xa0 b"},
      {"\xe2\x80\x8b" "x", "\xe2\x80\x8b" "x"},  // zero-width space is not white space
      {"   ", ""},
      {"", ""},
      {"x\xff ", "x\xff"},  // invalid bytes are kept
  };
  for (const auto& c : cases) EXPECT_EQ(trim_unicode_whitespace(c.input), c.expected) << c.input;
}

// The count of replacements follows how far a sequence could still be valid. E2 82 begins a real
// character, so it is replaced once; C0 can start none, and ED cannot be followed by A0, so there
// each byte is replaced alone.
TEST(Text, LossyUtf8ReplacesEachInvalidSequence) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xffz", "a\xef\xbf\xbdz"},
      {"\xe2\x82", "\xef\xbf\xbd"},              // truncated sequence is one replacement
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},  // overlong form: two replacements
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.input), c.expected);
}

TEST(Text, HeaderTextAdmitsTabSpaceAndVisibleAsciiOnly) {
  // The NUL case passes its length, since a string built from the bare literal would end at "a".
  const struct {
    std::string input;
    bool expected;
  } cases[] = {
      {"abc-123 ~!", true}, {"a\tb", true}, {"", true},         {"a\nb", false},
      {"a\rb", false},      {"\x7f", false}, {"caf\xc3\xa9", false}, {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_header_text(c.input), c.expected) << c.input;
}

TEST(Text, AsciiCaseFoldingLeavesOtherBytesAlone) {
  EXPECT_TRUE(ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_iequals("image/png", "image/pn"));
  EXPECT_FALSE(ascii_iequals("\xc3\x89", "\xc3\xa9"));  // É and é differ: only ASCII folds
  // Folding by setting bit 0x20 without a letter check would turn 0x5b into 0x7b and call these
  // equal.
  EXPECT_FALSE(ascii_iequals("a[", "A{"));                 // '[' and '{' are 32 apart but not letters
  EXPECT_EQ(ascii_lower("Application/JSON; Charset=\xc3\x89"), "application/json; charset=\xc3\x89");
}

TEST(Text, OsErrorTextCarriesTheNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
}

TEST(Text, PercentDecodeKeepsMalformedEscapes) {
  EXPECT_EQ(percent_decode("a%20b%2fc"), "a b/c");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  // A bad escape gives up only its percent sign as plain text, so decoding resumes and %41 still
  // becomes A.
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("%ff"), "\xff");
  EXPECT_EQ(percent_decode("a+b", false), "a+b");
  // The flag turns a literal plus into a space, but the plus decoded from %2B stays.
  EXPECT_EQ(percent_decode("a+b%2B", true), "a b+");
}
