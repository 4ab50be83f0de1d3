// The main window's icon, taken from the front end's brand image.
#include "shell/window_icon.hpp"

#include <gtk/gtk.h>

namespace tolvane::shell {

namespace {

// Looks up an embedded image, decodes it and scales it to a square icon, either directly or
// through a GTask. The task carries its input to a worker thread and hands the pixbuf back to a
// callback in the main context that started it, where the window is touched. A failed decode
// travels as null and leaves the window's icon unchanged.
constexpr int icon_size = 32;

struct IconSource {
  // This is only a view, so the asset table must outlive the task.
  std::span<const EmbeddedAsset> assets;
  std::string key;
};

void decode_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto* source = static_cast<const IconSource*>(data);
  g_task_return_pointer(task, decode_window_icon(source->assets, source->key), g_object_unref);
}

void on_icon_decoded(GObject* window, GAsyncResult* result, gpointer) {
  auto* icon = static_cast<GdkPixbuf*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (!icon) return;
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  g_object_unref(icon);
}

}  // namespace

GdkPixbuf* decode_window_icon(std::span<const EmbeddedAsset> assets, const std::string& key) {
  auto image = lookup_asset(assets, key);
  if (!image || image->key != key) return nullptr;  // a missing key falls back to the page
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool loaded =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image->bytes.data()), image->bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr);
  if (!loaded) gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns `pixbuf`, so scaling must come before the loader is released; the scaled copy
  // belongs to the caller.
  GdkPixbuf* icon = pixbuf ? gdk_pixbuf_scale_simple(pixbuf, icon_size, icon_size, GDK_INTERP_BILINEAR) : nullptr;
  g_object_unref(loader);
  return icon;
}

void set_window_icon_in_background(GtkWindow* window, std::span<const EmbeddedAsset> assets, std::string key) {
  GTask* task = g_task_new(window, nullptr, on_icon_decoded, nullptr);
  g_task_set_task_data(task, new IconSource{assets, std::move(key)},
                       [](gpointer data) { delete static_cast<IconSource*>(data); });
  g_task_run_in_thread(task, decode_in_thread);
  // The running task holds its own reference, and through it one on the window.
  g_object_unref(task);
}

}  // namespace tolvane::shell
