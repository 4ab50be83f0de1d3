/*
 * Tests the two steps of reading an uploaded form: taking the boundary out of the Content-Type
 * header, then splitting the body into parts with it. The parser works on plain strings, so no
 * host is started. Accepted input is checked part by part for name, media type and exact content,
 * while malformed bodies must give an error rather than the parts read so far.
 */
#include <gtest/gtest.h>

#include "private_server/api/multipart_form.hpp"

namespace tolvane::private_server {
namespace {

using namespace std::string_literals;

TEST(MultipartBoundary, ComesFromAFormDataContentTypeOnly) {
  struct Case {
    const char* content_type;
    std::optional<std::string> boundary;
  };
  // Type and parameter names match in either case, and other parameters, even one without a value,
  // are passed over. Inside quotes a semicolon or equals sign belongs to the boundary; an empty
  // value or an unclosed quote gives none.
  const Case cases[] = {
      {"multipart/form-data; boundary=----WebKitFormBoundaryX1", "----WebKitFormBoundaryX1"},
      {"Multipart/Form-Data;BOUNDARY=\"quoted; with=signs\"", "quoted; with=signs"},
      {"multipart/form-data; charset=utf-8; boundary=b2", "b2"},
      {"multipart/form-data; flag; boundary=b3", "b3"},
      {"multipart/form-data", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/form-data; boundary=\"unterminated", std::nullopt},
      {"multipart/mixed; boundary=b", std::nullopt},
      {"application/json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto boundary = multipart_boundary(c.content_type);
    // The fallback text makes a missing boundary show up as a failed comparison instead of reading
    // an empty result.
    if (c.boundary) EXPECT_EQ(boundary.value_or("<error>"), *c.boundary) << c.content_type;
    else EXPECT_FALSE(boundary) << c.content_type;
  }
}

TEST(MultipartForm, ReadsThePartsAsABrowserSendsThem) {
  // Binary content holding CR LF, NUL and a near miss of the boundary must come back exact.
  const std::string image = "\x89PNG\r\n\x1a\n\0\r\n--boundar\r\n-"s;
  // The file name contains ";name=x.png", which would mislead a parser that splits at semicolons
  // inside quotes. The second part has a lower-case header and an unquoted name, and the third
  // begins with the blank line because it has no headers.
  const std::string body =
      "--boundary\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"logo;name=x.png\"\r\n"
      "Content-Type: image/png\r\n"
      "\r\n" + image + "\r\n"
      "--boundary\r\n"
      "content-disposition: form-data;name=catalogKey\r\n"
      "\r\n"
      "marrowbeckfern/banks/a.png\r\n"
      "--boundary\r\n"
      "\r\n"
      "a part without headers\r\n"
      "--boundary--\r\n";
  // The boundary is passed without the two leading dashes that mark it in the body.
  const auto parts = parse_multipart_form(body, "boundary");
  ASSERT_TRUE(parts) << parts.error();
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0].name, "file");
  EXPECT_EQ((*parts)[0].content_type, "image/png");
  // The line break just before the next boundary belongs to the boundary and not to the content.
  EXPECT_EQ((*parts)[0].content, image);
  EXPECT_EQ((*parts)[1].name, "catalogKey");
  EXPECT_EQ((*parts)[1].content_type, std::nullopt);
  EXPECT_EQ((*parts)[1].content, "marrowbeckfern/banks/a.png");
  EXPECT_EQ((*parts)[2].name, std::nullopt);
  EXPECT_EQ((*parts)[2].content, "a part without headers");
}

TEST(MultipartForm, SkipsPreambleAndEpilogueAndJoinsFoldedHeaders) {
  // Covers blanks after the boundary and a header continued on a line that starts with a tab; the
  // name is found only if both lines are joined.
  const std::string body =
      "this preamble is ignored\r\n"
      "--b  \r\n"
      "Content-Disposition: form-data;\r\n"
      "\tname=\"metadataOnly\"\r\n"
      "\r\n"
      "true\r\n"
      "--b--\r\nand an epilogue";
  const auto parts = parse_multipart_form(body, "b");
  ASSERT_TRUE(parts) << parts.error();
  ASSERT_EQ(parts->size(), 1u);
  EXPECT_EQ((*parts)[0].name, "metadataOnly");
  EXPECT_EQ((*parts)[0].content, "true");
}

TEST(MultipartForm, KeepsOnlyValidMediaTypes) {
  struct Case {
    const char* header;
    std::optional<std::string> kept;
  };
  // A valid type is kept as sent, with its case and parameters. An invalid one is dropped without
  // failing the form, so the part simply has no type.
  const Case cases[] = {
      {"IMAGE/PNG; q=1", "IMAGE/PNG; q=1"},
      {"image/svg+xml", "image/svg+xml"},
      {"image", std::nullopt},
      {"image/", std::nullopt},
      {"image png/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"\r\nContent-Type: " +
                             std::string(c.header) + "\r\n\r\nx\r\n--b--";
    const auto parts = parse_multipart_form(body, "b");
    ASSERT_TRUE(parts) << c.header << ": " << parts.error();
    EXPECT_EQ((*parts)[0].content_type, c.kept) << c.header;
  }
}

TEST(MultipartForm, RefusesMalformedBodies) {
  // One body per fault, so that no fault hides behind another. The last one ends at "--b" without
  // the closing dashes, so it counts as cut short even though its part is complete.
  const char* bodies[] = {
      "",
      "no boundary anywhere",
      "--other\r\n\r\nx\r\n--other--",
      "--bx\r\n\r\nx\r\n--b--",                              // boundary followed by other text
      "--b\r\nContent-Disposition: form-data; name=a\r\nx",  // headers without a blank line
      "--b\r\nno colon here\r\n\r\nx\r\n--b--",
      "--b\r\n: no name\r\n\r\nx\r\n--b--",
      "--b\r\n continued first\r\n\r\nx\r\n--b--",
      "--b\r\nContent-Disposition: form-data; name=a\r\n\r\ncut short",  // no closing boundary
      "--b\r\nContent-Disposition: form-data; name=a\r\n\r\nx\r\n--b",   // ends at a boundary line
  };
  for (const char* body : bodies) EXPECT_FALSE(parse_multipart_form(body, "b")) << body;
}

TEST(MultipartForm, AnEmptyFormHasNoParts) {
  // A closing boundary alone is a valid form with zero parts, unlike the empty body refused above.
  const auto parts = parse_multipart_form("--b--\r\n", "b");
  ASSERT_TRUE(parts) << parts.error();
  EXPECT_TRUE(parts->empty());
}

}  // namespace
}  // namespace tolvane::private_server
