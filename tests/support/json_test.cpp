#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>

#include "support/json.hpp"

using namespace tolvane::support;

TEST(JsonText, SortedObjectsAreCompactWithKeysInByteOrder) {
  Json value = Json::parse(R"({"b":1,"a":{"z":true,"Z":null},"_":[1,"x"]})");
  EXPECT_EQ(to_compact_json(value), R"({"_":[1,"x"],"a":{"Z":null,"z":true},"b":1})");
}

TEST(JsonText, OrderedObjectsKeepDeclaredOrder) {
  OrderedJson value;
  value["status"] = "ok";
  value["service"] = "x";
  value["deploymentMode"] = "private";
  EXPECT_EQ(to_compact_json(value), R"({"status":"ok","service":"x","deploymentMode":"private"})");
}

TEST(JsonText, ParseRefusesDeepNestingAndBadText) {
  EXPECT_TRUE(parse_json(std::string(128, '[') + std::string(128, ']')).has_value());
  EXPECT_FALSE(parse_json(std::string(129, '[') + std::string(129, ']')).has_value());
  // Brackets inside strings do not count.
  EXPECT_TRUE(parse_json("\"" + std::string(500, '[') + "\"").has_value());
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_FALSE(parse_json("").has_value());
}

// Text the writer wrote is taken as written; anything else the writer would write otherwise
// is never taken, checked on a table of cases and on many generated texts.
TEST(JsonText, CompactFormIsRecognisedOnlyWhenWritingAgainGivesTheSameText) {
  const std::pair<std::string, bool> cases[] = {
      {R"({"_":[1,"x"],"a":{"Z":null,"z":true},"b":-12})", true},
      {R"({"a":"line\nbreak \"quoted\" back\\slash \t\b\f\r","b":[],"c":{}})", true},
      {"{\"name\":\"\xc3\x89lodie \xe2\x80\xa8 \x7f\"}", true},
      {R"("text")", true},
      {"0", true},
      {"[true,false,null,123456789012345678]", true},
      {R"({"a":1, "b":2})", false},                 // white space
      {"{\"a\":1}\n", false},
      {"\xef\xbb\xbf{\"a\":1}", false},             // a byte order mark
      {R"({"b":1,"a":2})", false},                  // keys out of order
      {R"({"a":1,"a":2})", false},                  // a key twice
      {R"({"a":{"y":1,"x":2}})", false},            // out of order one level down
      {R"({"a":1.5})", false},
      {R"({"a":1e2})", false},
      {R"({"a":-0})", false},
      {R"([1234567890123456789])", false},          // more digits than taken on trust
      {R"(["a\/b"])", false},
      {R"(["\u0041"])", false},
      {R"({"\n":1,"a":2})", false},                 // an escaped key
  };
  for (const auto& [text, compact] : cases) {
    ASSERT_TRUE(parse_json(text).has_value()) << text;
    EXPECT_EQ(written_as_compact_json(text), compact) << text;
    if (compact) {
      EXPECT_EQ(to_compact_json(*parse_json(text)), text);
    }
  }

  // Generated texts: random members in random order, numbers of every kind, optional spaces.
  std::mt19937 random(11);
  const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    const char* const scalars[] = {"0", "-1", "17", "-0", "1.0", "2.5e3", "1E2", "99999999999999999999", "true",
                                   "null", "\"a\"", "\"b\\n\"", "\"\\u00e9\"", "\"\\/\"", "\"\xc3\xa9\"", "\"\""};
    const size_t kind = depth > 2 ? 2 : pick(3);
    const std::string space = pick(8) ? "" : " ";
    if (kind == 2) return scalars[pick(std::size(scalars))];
    std::string out = kind == 0 ? "[" : "{";
    const size_t count = pick(4);
    for (size_t i = 0; i < count; ++i) {
      if (i) out += "," + space;
      if (kind == 1) {
        const char* const keys[] = {"a", "b", "c", "B", "\\n", "\xc3\xa9"};
        out += std::string("\"") + keys[pick(std::size(keys))] + "\":" + space;
      }
      out += value(depth + 1);
    }
    return out + (kind == 0 ? "]" : "}");
  };
  int recognised = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = value(0);
    const auto parsed = parse_json(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    const std::string written = to_compact_json(*parsed);
    if (written_as_compact_json(text)) {
      ++recognised;
      ASSERT_EQ(written, text);
    }
    // Written text of values without the forms taken on no trust is always recognised.
    if (written.find_first_of(".eE\\") == std::string::npos && written.find("99999") == std::string::npos &&
        written.find("-0") == std::string::npos) {
      EXPECT_TRUE(written_as_compact_json(written)) << written;
    }
  }
  EXPECT_GT(recognised, 1000);
}
