/*
 * Checks how build_configuration turns JSON sources and an optional release key into an
 * ApplicationConfiguration. One test feeds it made-up product and app texts and follows the values
 * through to the fields. Two others build from the built-in sources and check the window and
 * updater settings that result, down to the layout of the signing key. The last one spoils one
 * source at a time and expects an error that names the cause.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <set>
#include <tuple>

#include "app/configuration.hpp"
#include "support/json.hpp"

using namespace tolvane;
using namespace tolvane::app;

namespace {

// A failed build is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then goes on with an empty configuration, and its own checks on the list
// sizes stop it.
ApplicationConfiguration built_in() {
  auto config = build_configuration({}, built_in_configuration_sources());
  EXPECT_TRUE(config.has_value()) << config.error();
  return config ? std::move(*config) : ApplicationConfiguration{};
}

std::string base64_decode(const std::string& text) {
  std::string bytes(text.size(), '\0');
  size_t length = 0;
  // Decoded bytes take less room than their base64 text, so a buffer of the text's size is enough
  // until the real length is known. With no ignore set and no end pointer, a stray character such
  // as a line feed makes the whole decode fail. The caller then gets "", which its size check
  // catches.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.c_str(), text.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return "";
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace

TEST(Configuration, ReadsTheProductItsWindowAndTheReleaseKeyFromItsSources) {
  const auto good = built_in_configuration_sources();
  const std::string product = R"({"productName":"Ledgerly","version":"3.4.5-rc.1"})";
  const std::string app = R"({"identifier":"com.example.ledgerly",
    "windows":[{"label":"main","url":"start.html","title":"Ledgerly","width":1300,"height":900,"minWidth":1000}],
    "plugins":{"updater":{"endpoints":["https://example.test/latest"],"target":"linux","arch":"aarch64","pubkey":"dev-key"}},
    "package":{"authors":"Office IT"}})";
  // The release key is the one source that differs between the two cases. When it is empty, pubkey
  // falls back to the "dev-key" of the app JSON; when it is set, it replaces that key.
  struct Case {
    std::string name;
    std::string_view release_key;
    std::string pubkey;
  };
  for (const Case& c : std::vector<Case>{{"development build", "", "dev-key"}, {"release build", "release-key", "release-key"}}) {
    // The permissions come from the built-in sources, since this test varies just the product, app
    // and key inputs.
    auto config = build_configuration({}, {product, app, good.permissions_json, c.release_key});
    ASSERT_TRUE(config.has_value()) << c.name << ": " << config.error();
    EXPECT_EQ(config->product_name, "Ledgerly") << c.name;
    EXPECT_EQ(config->package.name, "Ledgerly") << c.name;
    // The version text is "3.4.5-rc.1": the pre-release suffix is accepted and leaves the three
    // numbers alone.
    EXPECT_EQ((std::vector<int>{config->package.version.major, config->package.version.minor, config->package.version.patch}),
              (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(config->package.authors, "Office IT");
    EXPECT_EQ(config->identifier, "com.example.ledgerly");
    ASSERT_EQ(config->windows.size(), 1u);
    const auto& window = config->windows.front();
    EXPECT_EQ(std::tuple(window.label, window.url, window.title), std::tuple("main", "start.html", "Ledgerly"));
    EXPECT_EQ(std::tuple(window.width, window.height), std::tuple(1300.0, 900.0));
    EXPECT_EQ(window.min_width, 1000.0);
    EXPECT_EQ(config->updater.target + "-" + config->updater.arch, "linux-aarch64");
    EXPECT_EQ(config->updater.pubkey, c.pubkey) << c.name;
    // Holds in both cases: a release key overrides pubkey, but the key from the app JSON stays
    // available here.
    EXPECT_EQ(config->updater.development_pubkey, "dev-key") << c.name;
  }
}

TEST(Configuration, TheShippedWindowIsTheMainPageAndFitsItsMinimum) {
  const auto config = built_in();
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& main = config.windows.front();
  // The shell opens the window labelled "main" on the embedded index page.
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  // Both minimums are optional, so they must be known to be present before they are dereferenced
  // below.
  ASSERT_TRUE(main.min_width && main.min_height);
  EXPECT_GE(main.width, *main.min_width);
  EXPECT_GE(main.height, *main.min_height);
}

TEST(Configuration, UpdaterAsksForThisPlatformAndHoldsAMinisignKey) {
  const auto config = built_in();
  ASSERT_EQ(config.updater.endpoints.size(), 1u);
  const std::string& endpoint = config.updater.endpoints.front();
  EXPECT_TRUE(endpoint.starts_with("https://"));
  // The double-brace placeholders are still unexpanded in the configuration; target and arch are
  // separate fields.
  EXPECT_TRUE(endpoint.ends_with("/api/updates/latest?platform={{target}}-{{arch}}"));
  EXPECT_EQ(config.updater.target + "-" + config.updater.arch, "linux-x86_64");
  EXPECT_EQ(config.updater.windows_install_mode, "passive");

  // sodium_init returns 0 on the first call and 1 when the library was already set up; a negative
  // value alone means failure.
  ASSERT_EQ(sodium_init() >= 0, true);
  EXPECT_EQ(config.updater.pubkey.size(), 152u);
  // The setting is the base64 of an entire key file, and the key line inside it is base64 again,
  // hence two decodes. The line feeds at the end must go before the second one, or it would fail.
  const std::string key_file = base64_decode(config.updater.pubkey);
  const auto line_break = key_file.find('\n');
  ASSERT_NE(line_break, std::string::npos);
  EXPECT_TRUE(key_file.starts_with("untrusted comment: minisign public key "));
  // The key line: "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  std::string key_line = key_file.substr(line_break + 1);
  while (!key_line.empty() && key_line.back() == '\n') key_line.pop_back();
  const std::string key = base64_decode(key_line);
  // 2 + 8 + 32 bytes, which fill 56 base64 characters exactly, without padding.
  EXPECT_EQ(key.size(), 42u);
  EXPECT_TRUE(key.starts_with("Ed"));
}

TEST(Configuration, ABrokenSourceFailsTheBuildWithItsReason) {
  const auto good = built_in_configuration_sources();
  struct Case {
    ConfigurationSources sources;
    std::string reason;
  };
  // Each case spoils one source and keeps the others good, so the error can come from that source
  // alone. The version "2.56" fails for lack of a third number, and the last two cases break a
  // grant: one by an empty window label, one by an unknown context.
  const std::vector<Case> cases{
      {{"{not json", good.app_json, good.permissions_json, ""}, "product.json"},
      {{R"({"productName":"TOLVANE","version":"2.56"})", good.app_json, good.permissions_json, ""}, "semantic version"},
      {{good.product_json, R"({"identifier":"com.a.b","windows":[]})", good.permissions_json, ""}, "exactly one window"},
      {{good.product_json, good.app_json,
        R"({"manifests":{},"access":{"allowed":{"plugin:a|b":[{"context":"local","windows":[""]}]}}})", ""},
       "label pattern"},
      {{good.product_json, good.app_json,
        R"({"manifests":{},"access":{"allowed":{"plugin:a|b":[{"context":"elsewhere","windows":["main"]}]}}})", ""},
       "context"},
  };
  for (const auto& c : cases) {
    auto config = build_configuration({}, c.sources);
    ASSERT_FALSE(config.has_value()) << c.reason;
    // The reason is a fragment to look for, so the rest of the message can change freely.
    EXPECT_NE(config.error().find(c.reason), std::string::npos) << config.error();
  }
}
