#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/native_commands.hpp"

using namespace tolvane;
using namespace tolvane::app;
using support::Json;
using support::OrderedJson;

namespace {

// Records what the services were asked and what each call answered.
struct Harness {
  // Entries are in call order, with the URL or window label added where there is one. An empty
  // list proves that no service was reached.
  std::vector<std::string> ran;
  // Stays empty until start_private_server is reached, which tells "called with false" apart from
  // "not called".
  std::optional<bool> lan_access;
  std::vector<StatusAnswer> pending;  // Private host answers, settled later by the test
  shell::CommandHandler handler;

  // The service lambdas capture this, so a Harness must stay where it was built: a copied or moved
  // one would have a handler that still records into the old object.
  Harness() {
    NativeServices services;
    services.list_printers = [this]() -> Result<OrderedJson> {
      ran.push_back("list_printers");
      return OrderedJson{{"platform", "macOS"}, {"printers", OrderedJson::array()}, {"notes", OrderedJson::array()}};
    };
    // Fails on purpose, so that the error path of a synchronous command is covered next to the
    // success of get_device_name.
    services.get_machine_id = [this]() -> Result<std::string> {
      ran.push_back("get_machine_id");
      return fail("macOS platform UUID was not found in ioreg output.");
    };
    services.get_device_name = [this]() -> Result<std::string> {
      ran.push_back("get_device_name");
      return std::string("Office Mac");
    };
    services.open_external_url = [this](const std::string& url) -> Status {
      ran.push_back("open_external_url " + url);
      return {};
    };
    services.print_current_webview = [this](const shell::CallingWindow& window) -> Status {
      ran.push_back("print_current_webview " + window.label);
      return {};
    };
    // The callback is stored and not called, which leaves the command unanswered until the test
    // invokes it.
    services.start_private_server = [this](bool lan, StatusAnswer answer) {
      ran.push_back("start_private_server");
      lan_access = lan;
      pending.push_back(std::move(answer));
    };
    services.private_server_status = [this](StatusAnswer answer) {
      ran.push_back("private_server_status");
      pending.push_back(std::move(answer));
    };
    services.stop_private_server = [this](StatusAnswer answer) {
      ran.push_back("stop_private_server");
      pending.push_back(std::move(answer));
    };
    handler = make_native_command_handler(std::move(services));
  }

  struct Outcome {
    bool handled;
    // A list, so that an absent answer and a double answer both show up.
    std::vector<Result<OrderedJson>> answers;
  };

  // Calls a command from the window "main" and collects what the responder received.
  Outcome call(const std::string& command, Json args = Json::object()) {
    // Shared with the responder, which may sit in pending long after this method has returned. The
    // Outcome holds a copy made at return, so later answers do not appear in it.
    auto answers = std::make_shared<std::vector<Result<OrderedJson>>>();
    shell::CommandCall call{command, std::move(args), {"main", nullptr, nullptr},
                            [answers](Result<OrderedJson> answer) { answers->push_back(std::move(answer)); }};
    const bool handled = handler(call);
    // For an unhandled command the responder must still be usable. Calling it here proves that the
    // handler neither used it nor moved it away.
    if (!handled && call.respond) call.respond(fail("untouched"));
    return {handled, *answers};
  }
};

}  // namespace

TEST(NativeCommands, SynchronousCommandsAnswerTheirResultOrTheirBareError) {
  Harness h;
  auto name = h.call("get_device_name");
  ASSERT_TRUE(name.handled);
  ASSERT_EQ(name.answers.size(), 1u);
  EXPECT_EQ(name.answers[0].value(), OrderedJson("Office Mac"));

  auto id = h.call("get_machine_id");
  ASSERT_EQ(id.answers.size(), 1u);
  EXPECT_EQ(id.answers[0].error(), "macOS platform UUID was not found in ioreg output.");

  auto printers = h.call("list_printers");
  EXPECT_EQ(support::to_compact_json(printers.answers.at(0).value()), R"({"platform":"macOS","printers":[],"notes":[]})");

  // Arguments that a command does not use are ignored, and a success without a value is answered
  // as JSON null.
  auto print = h.call("print_current_webview", {{"ignored", 1}});
  EXPECT_EQ(print.answers.at(0).value(), OrderedJson(nullptr));
  EXPECT_EQ(h.ran, (std::vector<std::string>{"get_device_name", "get_machine_id", "list_printers",
                                            "print_current_webview main"}));
}

TEST(NativeCommands, NamesMatchExactlyAndUnknownCallsAreLeftUntouched) {
  Harness h;
  // Near misses in case, outer spaces and separators, plus the empty name and a plugin command,
  // must all fall through.
  for (const char* name : {"Get_device_name", "get_device_name ", " get_device_name", "plugin:webview|print", "",
                           "get-device-name"}) {
    auto outcome = h.call(name);
    EXPECT_FALSE(outcome.handled) << name;
    ASSERT_EQ(outcome.answers.size(), 1u);
    EXPECT_EQ(outcome.answers[0].error(), "untouched") << name;
  }
  EXPECT_TRUE(h.ran.empty());
}

TEST(NativeCommands, OpenExternalUrlNeedsAStringUrl) {
  struct Case {
    Json args;
    bool runs;
  };
  // The key is case-sensitive and the value must be a string; a number or null is refused, not
  // converted.
  const std::vector<Case> cases{
      {{{"url", "https://example.com"}}, true},
      {{{"url", "https://example.com"}, {"extra", true}}, true},  // unused keys are ignored
      {Json::object(), false},
      {{{"url", 42}}, false},
      {{{"url", nullptr}}, false},
      {{{"URL", "https://example.com"}}, false},
  };
  for (const auto& c : cases) {
    Harness h;
    auto outcome = h.call("open_external_url", c.args);
    ASSERT_TRUE(outcome.handled);
    ASSERT_EQ(outcome.answers.size(), 1u);
    EXPECT_EQ(outcome.answers[0].has_value(), c.runs) << c.args.dump();
    // Bad arguments must be caught before the service runs, so a refused case leaves the record
    // empty.
    EXPECT_EQ(h.ran.size(), c.runs ? 1u : 0u) << c.args.dump();
    if (!c.runs) {
      EXPECT_NE(outcome.answers[0].error().find("`url`"), std::string::npos);
      EXPECT_NE(outcome.answers[0].error().find("open_external_url"), std::string::npos);
    }
  }
}

TEST(NativeCommands, StartPrivateServerReadsLanAccessAsAnOptionalBoolean) {
  struct Case {
    Json args;
    std::optional<bool> lan;  // empty: refused before the Private host is touched
  };
  // An absent key and null both mean false. Nothing is converted: the text "true" and the number 1
  // are refused.
  const std::vector<Case> cases{
      {Json::object(), false},           {{{"lanAccess", nullptr}}, false}, {{{"lanAccess", false}}, false},
      {{{"lanAccess", true}}, true},     {{{"lanAccess", "true"}}, std::nullopt},
      {{{"lanAccess", 1}}, std::nullopt}, {{{"lanAccess", Json::array()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Harness h;
    auto outcome = h.call("start_private_server", c.args);
    ASSERT_TRUE(outcome.handled);
    EXPECT_EQ(h.lan_access, c.lan) << c.args.dump();
    // Tests whether a value is present, not whether it is true: the cases that expect false take
    // this branch too.
    if (c.lan) {
      EXPECT_TRUE(outcome.answers.empty()) << "answered before the Private host did";
    } else {
      ASSERT_EQ(outcome.answers.size(), 1u);
      EXPECT_NE(outcome.answers[0].error().find("`lanAccess`"), std::string::npos);
      EXPECT_TRUE(h.ran.empty());
    }
  }
}

TEST(NativeCommands, PrivateHostCommandsAnswerWhenTheirWorkEndsInAnyOrder) {
  Harness h;
  auto answers = std::make_shared<std::vector<std::pair<std::string, Result<OrderedJson>>>>();
  for (const char* name : {"start_private_server", "private_server_status", "stop_private_server"}) {
    // Each responder captures its own name, a pointer to a string literal that outlives the loop,
    // so every answer can be traced to its command.
    shell::CommandCall call{name, Json::object(), {"main", nullptr, nullptr},
                            [answers, name](Result<OrderedJson> answer) { answers->emplace_back(name, std::move(answer)); }};
    ASSERT_TRUE(h.handler(call));
  }
  EXPECT_TRUE(answers->empty());
  ASSERT_EQ(h.pending.size(), 3u);

  // Positions in pending follow the calls above: 0 is start, 1 is status, 2 is stop. Settling 2
  // and then 0 must give two answers in that order, while the status command stays open.
  h.pending[2](OrderedJson{{"running", false}});
  h.pending[0](fail("Unable to start Private host on 127.0.0.1:3584: Address already in use (os error 98)"));
  ASSERT_EQ(answers->size(), 2u);
  EXPECT_EQ((*answers)[0].first, "stop_private_server");
  EXPECT_EQ((*answers)[1].first, "start_private_server");
  EXPECT_EQ((*answers)[1].second.error(), "Unable to start Private host on 127.0.0.1:3584: Address already in use (os error 98)");
}
