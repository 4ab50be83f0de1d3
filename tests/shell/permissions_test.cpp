/*
 * Checks how window and web-view labels are matched against wildcard patterns, and how a gate
 * built from one JSON document allows or refuses plugin commands. Both tests walk a table of
 * cases, so a new rule usually needs one more row. The gate is built from the whole document,
 * while the manifests are also read on their own from its "manifests" member.
 */
#include <gtest/gtest.h>

#include "shell/permissions.hpp"

using namespace tolvane;
using namespace tolvane::shell;

TEST(LabelPattern, MatchesWholeLabelsWithWildcards) {
  struct Case {
    std::string pattern;
    std::string label;
    bool matches;
  };
  // A star may stand for nothing, so "main*" takes "main", while a question mark needs exactly one
  // character, so "m?in" refuses "min". The whole label must be used up: "*a*b" fails on "xxaxxbc"
  // because of the trailing c.
  const std::vector<Case> cases{
      {"main", "main", true},   {"main", "main2", false}, {"main", "mai", false},   {"main", "Main", false},
      {"main*", "main2", true}, {"main*", "main", true},  {"*-view", "print-view", true},
      {"m?in", "main", true},   {"m?in", "min", false},   {"*a*b", "xxaxxb", true}, {"*a*b", "xxaxxbc", false},
  };
  for (const auto& c : cases) {
    auto pattern = parse_label_pattern(c.pattern);
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(label_matches(*pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
  // An empty pattern is a parse failure, not a pattern that matches nothing.
  EXPECT_FALSE(parse_label_pattern("").has_value());
}

TEST(CommandGate, AppliesDenialsContextsAndLabels) {
  const auto data = support::Json::parse(R"({
    "manifests": { "demo": { "commands": ["ping", "pong"], "default": ["allow-ping"] } },
    "access": {
      "allowed": {
        "plugin:demo|ping": [{ "context": "local", "windows": ["main"] }],
        "plugin:demo|pong": [{ "context": { "remote": "https://*.example.com/*" }, "windows": ["main"] },
                             { "context": "local", "windows": ["other"], "webviews": ["panel"] }],
        "plugin:demo|both": [{ "context": "local", "windows": ["*"] }]
      },
      "denied": { "plugin:demo|both": [{ "context": "local", "windows": ["*"] }] }
    }
  })");
  auto gate = build_command_gate(data);
  ASSERT_TRUE(gate.has_value()) << gate.error();
  auto manifests = read_permission_manifests(data["manifests"]);
  ASSERT_TRUE(manifests.has_value()) << manifests.error();
  // The manifest names only the commands and "allow-ping", so "deny-pong" has to be derived from
  // the command "pong".
  EXPECT_TRUE(manifests->at("demo").permissions.contains("deny-pong"));

  struct Case {
    std::string command;
    CallOrigin origin;
    bool allowed;
  };
  // "pong" has two entries and either may grant the call. The window "settings" is in neither, so
  // that row passes only through "panel".
  const std::vector<Case> cases{
      {"plugin:demo|ping", {"main", "main", true, "tolvane://localhost/"}, true},
      {"plugin:demo|ping", {"main", "main", false, "https://a.example.com/x"}, false},
      {"plugin:demo|pong", {"main", "main", false, "https://a.example.com/x"}, true},
      {"plugin:demo|pong", {"main", "main", false, "https://evil.test/x"}, false},
      {"plugin:demo|pong", {"main", "main", true, "tolvane://localhost/"}, false},
      {"plugin:demo|pong", {"settings", "panel", true, "tolvane://localhost/"}, true},  // by its web-view label
      {"plugin:demo|both", {"main", "main", true, "tolvane://localhost/"}, false},  // denial wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_plugin_command(*gate, c.command, c.origin).has_value(), c.allowed)
        << c.command << " " << c.origin.page_url << " " << c.origin.web_view_label;
  }
}
