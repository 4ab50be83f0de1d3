#include <gtest/gtest.h>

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
