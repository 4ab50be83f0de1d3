/*
 * Checks the built-in permission table from two sides. First the expected command keys are worked
 * out from the permission manifests and compared with the access list in the gate, so a grant too
 * many or too few fails the test. Then single commands are put to check_plugin_command with
 * different windows and pages, to see the decisions that the table leads to. Both parts start from
 * the same built-in permissions JSON.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/configuration.hpp"

using namespace tolvane;
using namespace tolvane::app;
using shell::CallOrigin;

namespace {

shell::CommandGate built_in_gate() {
  auto config = build_configuration({}, built_in_configuration_sources());
  EXPECT_TRUE(config.has_value()) << config.error();
  return config ? std::move(config->gate) : shell::CommandGate{};
}

// Reads the manifests straight from the JSON, so that the expected keys do not depend on the
// access list they are compared with.
shell::PermissionManifests built_in_manifests() {
  const auto data = support::Json::parse(built_in_configuration_sources().permissions_json);
  auto manifests = shell::read_permission_manifests(data["manifests"]);
  EXPECT_TRUE(manifests.has_value()) << manifests.error();
  return manifests ? std::move(*manifests) : shell::PermissionManifests{};
}

// Expands a permission name ("core:default", "process:default", "core:webview:allow-print")
// through the manifests' default sets into command keys.
void resolve(const shell::PermissionManifests& manifests, const std::string& name, std::set<std::string>& keys) {
  // Splits at the last colon, because manifest keys can contain one: "core:webview:allow-print"
  // gives "core:webview" and "allow-print".
  const auto colon = name.rfind(':');
  ASSERT_NE(colon, std::string::npos) << name;
  const std::string manifest_key = name.substr(0, colon);
  const std::string id = name.substr(colon + 1);
  const auto manifest = manifests.find(manifest_key);
  ASSERT_NE(manifest, manifests.end()) << name;
  if (id == "default") {
    for (const auto& member : manifest->second.default_set) {
      // A member without a colon belongs to the current manifest and gets its key as prefix; one
      // with a colon is already a full name. A default set can therefore pull in other manifests,
      // level by level.
      resolve(manifests, member.find(':') == std::string::npos ? manifest_key + ":" + member : member, keys);
    }
    return;
  }
  const auto permission = manifest->second.permissions.find(id);
  ASSERT_NE(permission, manifest->second.permissions.end()) << name;
  // Command keys leave out the five characters of "core:". The command "print" under
  // "core:webview" becomes "plugin:webview|print", while "process" is used as it is.
  const std::string plugin = manifest_key.starts_with("core:") ? manifest_key.substr(5) : manifest_key;
  for (const auto& command : permission->second.allowed_commands) keys.insert("plugin:" + plugin + "|" + command);
}

const CallOrigin main_window{"main", "main", true, "tolvane://localhost/index.html"};

}  // namespace

TEST(PermissionTable, IsTheCoreProcessAndUpdaterDefaultsPlusWebViewPrint) {
  const auto gate = built_in_gate();
  const auto manifests = built_in_manifests();
  std::set<std::string> expected;
  for (const char* granted : {"core:default", "process:default", "updater:default", "core:webview:allow-print"}) {
    resolve(manifests, granted, expected);
  }
  std::set<std::string> allowed;
  // Each key must have a single grant, for local pages in the window "main" and without a web view
  // pattern. A wider grant fails even when the key itself is expected.
  for (const auto& [key, grants] : gate.access.allowed) {
    allowed.insert(key);
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_TRUE(grants[0].local) << key;
    ASSERT_EQ(grants[0].windows.size(), 1u) << key;
    EXPECT_EQ(grants[0].windows[0].text, "main") << key;
    EXPECT_TRUE(grants[0].web_views.empty()) << key;
  }
  EXPECT_EQ(allowed, expected);
  // Pins the size as well: the comparison above would still pass if the manifests and the access
  // list grew together.
  EXPECT_EQ(allowed.size(), 95u);
  EXPECT_TRUE(gate.access.denied.empty());
}

TEST(PermissionTable, DecidesThePageCallsOfTheMainWindow) {
  const auto gate = built_in_gate();
  struct Case {
    std::string command;
    CallOrigin origin;
    bool allowed;
  };
  // Has the same labels as main_window and differs in its page, so a refusal must come from the
  // page not being local.
  const CallOrigin remote_page{"main", "main", false, "http://192.168.1.20:3584/"};
  // Labels must match in full and in case, so "main2", "mai" and "Main" are refused, as is a
  // command with a trailing space.
  const std::vector<Case> cases{
      {"plugin:updater|check", main_window, true},
      {"plugin:updater|download_and_install", main_window, true},
      {"plugin:process|restart", main_window, true},
      {"plugin:webview|print", main_window, true},
      {"plugin:window|title", main_window, true},
      {"plugin:window|set_title", main_window, false},  // in the manifest, not in its default set
      {"plugin:webview|create_webview", main_window, false},
      {"plugin:log|log", main_window, false},  // a manifest without a grant
      {"plugin:fs|read_file", main_window, false},  // no such plugin
      {"plugin:updater|check", CallOrigin{"main2", "main2", true, main_window.page_url}, false},
      {"plugin:updater|check", CallOrigin{"mai", "mai", true, main_window.page_url}, false},
      {"plugin:updater|check", CallOrigin{"Main", "Main", true, main_window.page_url}, false},
      {"plugin:webview|print", remote_page, false},
      {"plugin:updater|check ", main_window, false},
  };
  for (const auto& c : cases) {
    auto decision = shell::check_plugin_command(gate, c.command, c.origin);
    EXPECT_EQ(decision.has_value(), c.allowed) << c.command << " from " << c.origin.window_label;
    if (!decision) {
      EXPECT_EQ(decision.error(), "Command " + c.command + " is not allowed by the access list.");
    }
  }
}
