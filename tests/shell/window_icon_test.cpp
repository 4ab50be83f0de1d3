/*
 * Feeds a small table of compressed assets to the icon decoder and checks the image that comes
 * back. The good asset is a single-colour PNG made in memory, so both its size and its colour can
 * be tested after scaling.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/brotli_stream.hpp"
#include "shell/window_icon.hpp"

using namespace tolvane::shell;

namespace {

std::string png(int width, int height) {
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(image, 0x0a3357ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr);
  // PNG data may contain zero bytes, so the size is needed for the copy, which is made before the
  // buffer is freed.
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(image);
  return bytes;
}

}  // namespace

TEST(WindowIcon, DecodesTheBrandImageAt32Pixels) {
  const auto page = brotli("<html>page</html>");
  const auto logo = brotli(png(941, 941));
  // Begins like a PNG but holds no image, so it decompresses well and fails only at decoding.
  const auto broken = brotli("\x89PNG not really");
  const std::vector<EmbeddedAsset> table{
      {"/index.html", page}, {"/brand/logo.png", logo}, {"/brand/broken.png", broken}};

  GdkPixbuf* icon = decode_window_icon(table, "/brand/logo.png");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  const guchar* pixel = gdk_pixbuf_get_pixels(icon);
  // Every source pixel has the same colour, so scaling from 941 to 32 leaves it unchanged and the
  // first pixel is enough. Its bytes 0a, 33 and 57 join to 0x0a3357.
  EXPECT_EQ((pixel[0] << 16) | (pixel[1] << 8) | pixel[2], 0x0a3357);
  g_object_unref(icon);

  // No icon from the page a missing path falls back to, nor from bytes that are no image.
  EXPECT_EQ(decode_window_icon(table, "/brand/missing.png"), nullptr);
  EXPECT_EQ(decode_window_icon(table, "/brand/broken.png"), nullptr);
}
