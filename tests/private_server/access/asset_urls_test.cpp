#include <gtest/gtest.h>

#include "private_server/api/asset_urls.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;

// With nullopt the header is left out altogether, which is a different request from one whose Host
// is empty.
Headers with_host(std::optional<std::string> host) {
  Headers headers;
  if (host) headers.fields.emplace_back("Host", *host);
  return headers;
}

TEST(AssetUrls, UseTheCallersHostOnlyWhenItIsAPlainAddress) {
  struct Case {
    std::optional<std::string> host;
    const char* url;
  };
  const Case cases[] = {
      {"192.168.1.20:3584", "http://192.168.1.20:3584/assets/a.png"},
      {"office-mac.local", "http://office-mac.local/assets/a.png"},
      {"[fe80::1]:3584", "http://[fe80::1]:3584/assets/a.png"},
      {"bad_host:3584", "http://127.0.0.1:3584/assets/a.png"},
      {"evil.example/x?", "http://127.0.0.1:3584/assets/a.png"},
      {"two words", "http://127.0.0.1:3584/assets/a.png"},
      {"", "http://127.0.0.1:3584/assets/a.png"},
      {std::nullopt, "http://127.0.0.1:3584/assets/a.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_asset_url(with_host(c.host), "a.png"), c.url) << c.host.value_or("none");
}

TEST(AssetUrls, RewriteOnlyUrlsThatNameAnAssetFile) {
  // A URL changes when both its member name and its file name qualify. The value of otherUrl stays
  // although d.png would pass as a key, while c.png?v=2 fails on the question mark and ../secret
  // on the slash.
  Json value = Json::parse(R"({
    "companyLogoUrl": "http://127.0.0.1:3584/assets/logo.png",
    "nested": {"deeper": {"imageUrl": "http://old-host/assets/cheque-1.jpg"}},
    "list": [{"logoUrl": "http://x/assets/b.png"}, {"originalImageUrl": "http://x/assets/c.png?v=2"}],
    "otherUrl": "http://x/assets/d.png",
    "remote": {"logoUrl": "https://cdn.example.com/logo.png"},
    "unsafe": {"imageUrl": "http://x/assets/../secret"},
    "empty": {"imageUrl": "http://x/assets/"},
    "number": {"logoUrl": 7}
  })");
  rewrite_asset_urls(value, with_host("10.0.0.9:3584"));
  const Json expected = Json::parse(R"({
    "companyLogoUrl": "http://10.0.0.9:3584/assets/logo.png",
    "nested": {"deeper": {"imageUrl": "http://10.0.0.9:3584/assets/cheque-1.jpg"}},
    "list": [{"logoUrl": "http://10.0.0.9:3584/assets/b.png"}, {"originalImageUrl": "http://x/assets/c.png?v=2"}],
    "otherUrl": "http://x/assets/d.png",
    "remote": {"logoUrl": "https://cdn.example.com/logo.png"},
    "unsafe": {"imageUrl": "http://x/assets/../secret"},
    "empty": {"imageUrl": "http://x/assets/"},
    "number": {"logoUrl": 7}
  })");
  EXPECT_EQ(value, expected);
}

TEST(AssetUrls, SafeKeysAreLettersDigitsDashesAndDots) {
  for (const char* safe : {"a.png", ".hidden", "0f8e2c1a-5b7d-4e3f-9a21-6c4d8b0e7f12.png", "A-Z"}) {
    EXPECT_TRUE(is_safe_asset_key(safe)) << safe;
  }
  // In a..b each character is allowed by itself, so the refusal comes from the two dots in a row.
  // The bytes c3 a9 are one accented letter in UTF-8 and do not count as a letter here.
  for (const char* unsafe : {"", "a_b.png", "a b", "../x", "a..b", "a/b", "a\\b", "caf\xc3\xa9.png", "a?b"}) {
    EXPECT_FALSE(is_safe_asset_key(unsafe)) << unsafe;
  }
}

}  // namespace
}  // namespace tolvane::private_server
