/*
 * Checks how a message from the page is decoded into a command with arguments, how a reply is
 * wrapped as JSON text, and how print arguments become a paper size. The tests call the functions
 * directly with strings and JSON values, so no window or web view takes part, and they share no
 * state. The decoding and paper tests keep successes and failures in one table, where the expected
 * column holds either the result as text or what the error has to say.
 */
#include <gtest/gtest.h>

#include "shell/bridge_message.hpp"
#include "shell/print.hpp"

using namespace tolvane;
using namespace tolvane::shell;
using support::Json;
using support::OrderedJson;

TEST(BridgeMessage, DecodesTheCommandAndItsArguments) {
  struct Case {
    std::string message;
    std::string expected;  // "command args" or the error text
  };
  const std::vector<Case> cases{
      {R"({"command":"get_machine_id","args":{}})", "get_machine_id {}"},
      {R"({"command":"open_external_url","args":{"url":"https://a.b"}})", R"(open_external_url {"url":"https://a.b"})"},
      {R"({"command":"private_server_status"})", "private_server_status {}"},
      {R"({"command":"private_server_status","args":null})", "private_server_status {}"},
      {R"({"command":"x","args":[1]})", "Invalid bridge message: args must be an object."},
      {R"({"command":"x","args":"a"})", "Invalid bridge message: args must be an object."},
      {R"({"args":{}})", "Invalid bridge message: a command name is required."},
      {R"({"command":7})", "Invalid bridge message: a command name is required."},
      {R"("get_machine_id")", "Invalid bridge message: a command name is required."},
  };
  for (const auto& c : cases) {
    auto request = decode_bridge_message(c.message);
    // Both outcomes become one string, so a case that fails when it should decode, or the reverse,
    // shows up as a mismatch. Missing and null args both have to dump as `{}`, which gives
    // `private_server_status {}`.
    EXPECT_EQ(request ? request->command + " " + request->args.dump() : request.error(), c.expected) << c.message;
  }
  auto broken = decode_bridge_message("{\"command\":");
  ASSERT_FALSE(broken.has_value());
  // Only the prefix is compared for cut-off JSON, so the wording after it is free to change.
  EXPECT_TRUE(broken.error().starts_with("Invalid bridge message: "));
}

TEST(BridgeMessage, AnswersInAnEnvelopeTheFrontEndUnwraps) {
  EXPECT_EQ(bridge_envelope(OrderedJson("mac-1234")), R"({"ok":true,"value":"mac-1234"})");
  EXPECT_EQ(bridge_envelope(OrderedJson(nullptr)), R"({"ok":true,"value":null})");
  // The envelope is compared as text, so key order counts: sorting the keys would put bindAddress
  // first and fail.
  OrderedJson status = {{"running", true}, {"lanAccess", false}, {"bindAddress", "127.0.0.1:3584"}};
  EXPECT_EQ(bridge_envelope(status), R"({"ok":true,"value":{"running":true,"lanAccess":false,"bindAddress":"127.0.0.1:3584"}})");
  EXPECT_EQ(bridge_envelope(fail("Only http and https URLs are supported.")),
            R"({"ok":false,"error":"Only http and https URLs are supported."})");
}

TEST(PrintPaper, ReadsWidthAndHeightInMillimetres) {
  struct Case {
    Json args;
    std::string expected;  // "width x height" or the argument named in the error
  };
  const std::vector<Case> cases{
      {Json::object(), "210 x 297"},
      {{{"widthMm", nullptr}, {"heightMm", nullptr}}, "210 x 297"},
      {{{"widthMm", 200}, {"heightMm", 89.5}}, "200 x 89.5"},
      {{{"widthMm", 297}, {"heightMm", 210}}, "297 x 210"},
      {{{"widthMm", 200}}, "heightMm"},
      {{{"heightMm", 90}}, "widthMm"},
      {{{"widthMm", "200"}, {"heightMm", 90}}, "widthMm"},
      {{{"widthMm", 0}, {"heightMm", 90}}, "widthMm"},
      {{{"widthMm", -1}, {"heightMm", 90}}, "widthMm"},
      {{{"widthMm", 200}, {"heightMm", 10001}}, "heightMm"},
  };
  for (const auto& c : cases) {
    // A4 is the answer only when both sides are absent or null. One side alone is an error naming
    // the other, so a width of 200 without a height names `heightMm`.
    auto paper = decode_paper_size(c.args);
    if (paper) {
      std::ostringstream text;
      text << paper->width_mm << " x " << paper->height_mm;
      EXPECT_EQ(text.str(), c.expected) << c.args.dump();
    } else {
      // A case that expects a size but fails to decode is caught here too, because no error names
      // an argument called `200 x 89.5`.
      EXPECT_NE(paper.error().find("`" + c.expected + "`"), std::string::npos) << paper.error();
      EXPECT_NE(paper.error().find("plugin:webview|print"), std::string::npos) << paper.error();
    }
  }
}
