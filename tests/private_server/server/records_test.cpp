/*
 * Checks the small rules that request handling rests on: which defaults a stored record gets, how
 * required fields are refused, how errors and JSON become answers, how times are written, and how
 * queries, path segments and headers are read. Each test feeds literal input to the functions
 * under test and compares exact output, so a change in wording or key order fails here. The tests
 * share no state; generated ids and times cannot be known beforehand, so their form is matched
 * through one pattern helper.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "private_server/server/query_string.hpp"
#include "private_server/api/records.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;

// `shape` spells the text with 'd' for a decimal digit and 'h' for a lower-case hex digit.
bool has_shape(std::string_view text, std::string_view shape) {
  // Equal lengths keep shape[i] in range below, and let callers index text at fixed positions once
  // this has returned true.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // std::isdigit is undefined for negative values, which a plain char holding a non-ASCII byte
    // can be.
    const auto c = static_cast<unsigned char>(text[i]);
    if (shape[i] == 'd' ? !std::isdigit(c)
        : shape[i] == 'h' ? !(std::isdigit(c) || (c >= 'a' && c <= 'f'))
                          : c != static_cast<unsigned char>(shape[i])) {
      return false;
    }
  }
  return true;
}

bool is_uuid_v4(std::string_view text) {
  // Index 19 is the first digit of the fourth group (8+1+4+1+4+1), where the UUID variant allows
  // only 8, 9, a or b. The shape check must come first, since it proves the text is long enough.
  return has_shape(text, "hhhhhhhh-hhhh-4hhh-hhhh-hhhhhhhhhhhh") && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

TEST(ResourceDefaults, KeepsOrReplacesTheId) {
  struct Case {
    const char* body;
    const char* kept_id;  // null: a fresh UUID is expected
  };
  // Whitespace decides only whether an id counts as blank; a kept id is not trimmed, so "  a  "
  // stays as sent.
  const Case cases[] = {
      {R"({"id":"  a  "})", "  a  "},
      {R"({"id":"bank-1"})", "bank-1"},
      {R"({"id":"   "})", nullptr},
      {R"({"id":""})", nullptr},
      {R"({"id":42})", nullptr},
      {R"({"id":null})", nullptr},
      {R"({})", nullptr},
  };
  for (const auto& c : cases) {
    const auto record = with_resource_defaults(Json::parse(c.body), "id");
    ASSERT_TRUE(record.has_value()) << c.body;
    const std::string id = record->at("id").get<std::string>();
    if (c.kept_id) EXPECT_EQ(id, c.kept_id) << c.body;
    else EXPECT_TRUE(is_uuid_v4(id)) << c.body << " gave " << id;
  }
}

TEST(ResourceDefaults, TimesAndSource) {
  const auto fresh = with_resource_defaults(Json::parse(R"({"source":"catalog","updatedAt":"old"})"), "id", "user");
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->at("source"), "user");
  // Both fields must carry the same clock reading; two separate reads could differ in the
  // fraction.
  EXPECT_EQ(fresh->at("createdAt"), fresh->at("updatedAt"));
  EXPECT_NE(fresh->at("updatedAt"), "old");

  // A present createdAt is never touched, even null; a second save keeps it.
  const auto first = with_resource_defaults(Json::parse(R"({"createdAt":null,"name":"x"})"), "id");
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->at("createdAt").is_null());
  // Feeding the saved record back in stands for the second save: the id generated the first time
  // must now be kept.
  const auto second = with_resource_defaults(*first, "id");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->at("id"), first->at("id"));
  EXPECT_TRUE(second->at("createdAt").is_null());
  EXPECT_EQ(second->at("name"), "x");

  // Without a source the client's stays.
  EXPECT_EQ(with_resource_defaults(Json::parse(R"({"source":"catalog"})"), "id")->at("source"), "catalog");
  // Template overrides are keyed by templateId.
  const auto override_record = with_resource_defaults(Json::parse(R"({"templateId":"t1"})"), "templateId");
  EXPECT_EQ(override_record->at("templateId"), "t1");
  EXPECT_FALSE(override_record->contains("id"));
}

TEST(ResourceDefaults, RefusesAnythingButAnObject) {
  // All five are valid JSON, so the refusal comes from the object check and not from parsing.
  for (const char* body : {"[]", "\"text\"", "3", "null", "true"}) {
    const auto record = with_resource_defaults(Json::parse(body), "id");
    ASSERT_FALSE(record.has_value()) << body;
    EXPECT_EQ(record.error().status, 400);
    EXPECT_EQ(support::to_compact_json(record.error().body), R"({"error":"A JSON object is required."})");
  }
}

TEST(RequiredFields, StringFieldAndFieldStr) {
  const Json body = Json::parse(R"({"bankId":" b ","blank":" \t","number":4,"nothing":null})");
  EXPECT_EQ(string_field(body, "bankId").value(), " b ");
  for (const char* key : {"blank", "number", "nothing", "missing"}) {
    const auto missing = string_field(body, key);
    ASSERT_FALSE(missing.has_value()) << key;
    EXPECT_EQ(missing.error().status, 400);
    EXPECT_EQ(missing.error().body.at("error"), std::string(key) + " is required.");
  }
  // An array that merely contains the field's name does not have the field.
  EXPECT_EQ(string_field(Json::parse("[\"bankId\"]"), "bankId").error().body.at("error"), "bankId is required.");

  // Unlike string_field, field_str reports no error: a wrong type, an absent key or a body that is
  // no object gives an empty string.
  EXPECT_EQ(field_str(body, "bankId"), " b ");
  for (const char* key : {"number", "nothing", "missing"}) EXPECT_EQ(field_str(body, key), "") << key;
  EXPECT_EQ(field_str(Json::parse("\"x\""), "bankId"), "");
}

TEST(ApiErrors, BodiesAreSortedCompactJson) {
  const HandlerResult coded = api_error_with_code(403, "Not paired.", "registration_invalid");
  const Answer answer = to_answer(coded);
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.content_type, "application/json");
  EXPECT_EQ(answer.body, R"({"code":"registration_invalid","error":"Not paired."})");
  EXPECT_EQ(to_answer(api_error(404, "Bank not found.")).body, R"({"error":"Bank not found."})");
  EXPECT_EQ(to_answer(HandlerResult(Json::parse(R"({"z":1,"a":{"y":"é","b":[]}})"))).body,
            R"({"a":{"b":[],"y":"é"},"z":1})");
}

TEST(RecordTimes, NowIsUtcWithNumericOffset) {
  const auto well_formed = [](std::string_view now) {
    if (!now.ends_with("+00:00") || !has_shape(now.substr(0, 19), "dddd-dd-ddTdd:dd:dd")) return false;
    // Between the 19 characters of date and time and the 6 of the offset lies the fraction:
    // "2025-06-28T09:15:02.123+00:00" has 29 characters, leaving ".123". The subtraction cannot
    // wrap, because the first 19 characters matched a shape without '+', so the offset lies wholly
    // after them.
    const std::string_view fraction = now.substr(19, now.size() - 19 - 6);
    return fraction.empty() || has_shape(fraction, ".ddd") || has_shape(fraction, ".dddddd") ||
           has_shape(fraction, ".ddddddddd");
  };
  EXPECT_TRUE(has_shape("2025-06-28T09:15:02", "dddd-dd-ddTdd:dd:dd"));
  EXPECT_FALSE(well_formed("2025-06-28T09:15:02.12+00:00"));
  EXPECT_FALSE(well_formed("2025-06-28T09:15:02Z"));
  for (int i = 0; i < 20; ++i) {
    const std::string now = now_iso();
    EXPECT_TRUE(well_formed(now)) << now;
  }
}

TEST(QueryStrings, DecodeLikeAForm) {
  // Covers an empty pair (skipped), a name without '=', broken escapes (left as written) and a
  // second '=', which belongs to the value.
  const QueryPairs pairs = decode_query("bankId=a+b%21&&page=2&flag&empty=&bad=%zz%4&x=%C3%A9=1");
  const QueryPairs expected{{"bankId", "a b!"}, {"page", "2"}, {"flag", ""}, {"empty", ""},
                            {"bad", "%zz%4"}, {"x", "é=1"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(decode_query("v=%FF").at(0).second, "\xEF\xBF\xBD");  // invalid UTF-8 replaced
}

TEST(QueryStrings, PathSegmentsMustDecodeToUtf8) {
  // '+' means a space only in queries; in a path it stays a plus.
  EXPECT_EQ(decode_path_segment("a%20b+c.png").value(), "a b+c.png");
  EXPECT_EQ(decode_path_segment("%C3%A9.png").value(), "é.png");
  // The byte FF never occurs in UTF-8. A query value replaces it with U+FFFD, but a path segment
  // is refused.
  EXPECT_FALSE(decode_path_segment("%FF.png").has_value());
}

TEST(RequestHeaders, LookupIgnoresNameCaseAndTakesTheFirst) {
  const Headers headers{{{"X-Device-Id", " mac-1 "}, {"x-device-id", "second"}}};
  EXPECT_EQ(headers.get("x-device-id").value(), " mac-1 ");
  EXPECT_FALSE(headers.get("origin").has_value());
}

}  // namespace
}  // namespace tolvane::private_server
