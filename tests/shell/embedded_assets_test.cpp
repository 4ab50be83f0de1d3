/*
 * Checks how a request path is resolved to an embedded file, giving its key, its MIME type and its
 * decompressed bytes. Fixture compresses short bodies with brotli() and lists them in a table,
 * which lookup_asset then searches. Each test that needs the table builds its own Fixture, so
 * nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/brotli_stream.hpp"
#include "shell/embedded_assets.hpp"

using namespace tolvane::shell;

namespace {

struct Fixture {
  std::vector<unsigned char> page = brotli("<html>page</html>");
  std::vector<unsigned char> script = brotli("console.log(1)");
  // The hex escape ends at P, so \x89 is one byte and `PNG logo bytes` adds 14, which makes the 15
  // passed as the length.
  std::vector<unsigned char> logo = brotli(std::string("\x89PNG logo bytes", 15));
  std::vector<unsigned char> spaced = brotli("spaced file");
  std::vector<unsigned char> about = brotli("about page");
  std::vector<unsigned char> docs = brotli("docs index");
  std::vector<unsigned char> broken = {0x1b, 0xff, 0x00, 0x42, 0x13};
  // Members are initialised in the order they are declared, so the table has to stay below the
  // streams its entries are built from.
  std::vector<EmbeddedAsset> table{
      {"/index.html", page},
      {"/assets/index-abc.js", script},
      {"/brand/zq-logo-b.png", logo},
      {"/brand/zq-logo-app.png", logo},  // the same stream under two keys
      {"/files/a b.css", spaced},
      {"/about.html", about},
      {"/docs/index.html", docs},
      {"/broken.js", broken},
  };
};

}  // namespace

TEST(AssetLookup, PathsAndFallbacks) {
  Fixture f;
  const struct {
    std::string path, key, mime, body;
  } cases[] = {
      {"/", "/index.html", "text/html", "<html>page</html>"},
      {"", "/index.html", "text/html", "<html>page</html>"},
      {"/payees", "/index.html", "text/html", "<html>page</html>"},
      {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript", "console.log(1)"},
      {"assets/index-abc.js", "/assets/index-abc.js", "text/javascript", "console.log(1)"},
      {"/assets/index-abc.js/", "/assets/index-abc.js", "text/javascript", "console.log(1)"},
      {"/files/a%20b.css", "/files/a b.css", "text/css", "spaced file"},
      {"/about", "/about.html", "text/html", "about page"},
      {"/docs/", "/docs/index.html", "text/html", "docs index"},
      {"/docs", "/docs/index.html", "text/html", "docs index"},
      {"//index.html", "/index.html", "text/html", "<html>page</html>"},
      {"/%ZZ", "/index.html", "text/html", "<html>page</html>"},
  };
  // `/docs` has neither a file of that name nor a `/docs.html`, so it ends at `/docs/index.html`.
  // `/payees` matches nothing and gets the main page, as does `/%ZZ`, whose escape is not valid
  // hex.
  for (const auto& c : cases) {
    auto found = lookup_asset(f.table, c.path);
    // A fatal check, because the lines after it dereference the result.
    ASSERT_TRUE(found.has_value()) << c.path;
    EXPECT_EQ(found->key, c.key) << c.path;
    EXPECT_EQ(found->mime_type, c.mime) << c.path;
    EXPECT_EQ(found->bytes, c.body) << c.path;
  }
}

TEST(AssetLookup, SharedStreamsGiveIdenticalBytes) {
  Fixture f;
  auto b = lookup_asset(f.table, "/brand/zq-logo-b.png");
  auto app = lookup_asset(f.table, "/brand/zq-logo-app.png");
  ASSERT_TRUE(b && app);
  EXPECT_EQ(b->bytes, app->bytes);
  EXPECT_EQ(app->mime_type, "image/png");
}

TEST(AssetLookup, UndecodableStreamCountsAsMissing) {
  Fixture f;
  auto found = lookup_asset(f.table, "/broken.js");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->key, "/index.html");  // falls through to the page

  // Half of a real stream starts out as valid brotli and then stops, so a partly decoded page must
  // not be returned. It is the table's only entry, which leaves no page to fall back to.
  std::vector<unsigned char> truncated = f.page;
  truncated.resize(truncated.size() / 2);
  std::vector<EmbeddedAsset> only_broken{{"/index.html", truncated}};
  EXPECT_FALSE(lookup_asset(only_broken, "/").has_value());
  EXPECT_FALSE(lookup_asset({}, "/").has_value());
}

TEST(AssetLookup, MimeTypeFollowsTheKeyFound) {
  EXPECT_EQ(mime_type_for_key("/assets/x.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for_key("/favicon.ico"), "image/vnd.microsoft.icon");
  // An extension without a more specific type gets the generic binary one.
  EXPECT_EQ(mime_type_for_key("/data.bin"), "application/octet-stream");
}
