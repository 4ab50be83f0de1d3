// Runs work on the GTK main thread from any thread.
#include "shell/main_thread.hpp"

#include <glib.h>

namespace tolvane::shell {

void invoke_on_main_thread(std::function<void()> work) {
  // The main thread owns the default context while its loop runs. Anyone else queues
  // a source: g_main_context_invoke could run the work on the calling thread instead.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace tolvane::shell
