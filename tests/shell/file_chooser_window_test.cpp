// GTK's file chooser for a file input in a real web view (run on a display): it lists
// only the types the input accepts, and the file chosen in it reaches the page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/temp_dir.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/page_script.hpp"

using namespace tolvane;

namespace {

// Runs the GTK loop until `done` holds or 20 seconds pass.
bool run_until(const std::function<bool()>& done) {
  // The steady clock cannot be set back or forward, so a change of the system time does not alter
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE makes the call return at once when nothing is pending. A blocking call could sleep
    // past the deadline if no event arrived.
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Gives the visible file chooser dialog, or null while there is none; with several, the last in
// the list wins. The pointer is borrowed from GTK, so it must not be unreferenced here and is good
// only while the dialog exists.
GtkFileChooser* shown_file_chooser() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* item = windows; item; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_FILE_CHOOSER(item->data);
    }
  }
  // Frees the list alone, since the windows in it belong to GTK.
  g_list_free(windows);
  return found;
}

bool listed(GtkFileFilter* filter, const std::string& name) {
  GtkFileFilterInfo info{};
  // The flags tell the filter which fields of the struct are filled in.
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
  info.display_name = name.c_str();
  info.filename = name.c_str();
  return gtk_file_filter_filter(filter, &info);
}

}  // namespace

TEST(FileChooserWindow, ListsOnlyAcceptedTypesAndHandsTheChosenFileToThePage) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  tolvane::testing::TempDir folder;
  // The capital extension is deliberate: the input accepts `.csv`, so the match has to ignore
  // letter case.
  const auto sheet = folder.path / "March rent.CSV";
  std::ofstream(sheet) << "Date,Amount,Payee\n";

  WebKitWebContext* context = webkit_web_context_new();
  shell::register_asset_scheme(context, {});
  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  const std::string accept_script = shell::file_accept_script();
  // Injection at document start puts the script in place before the page's own script runs or its
  // input is clicked.
  WebKitUserScript* script = webkit_user_script_new(accept_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
  // Both properties can be set only while the view is being constructed, so the context and the
  // script manager have to exist by now.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            scripts, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  const shell::CallingWindow main{"main", GTK_WINDOW(window), view};
  shell::handle_file_dialogs(context, main);

  bool loaded = false;
  // The plus sign turns the lambda into a plain function pointer for G_CALLBACK. Such a lambda
  // cannot capture, so the flag travels as the signal's user data.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                   }),
                   &loaded);
  // The last argument gives the page its address under the app's own scheme. The page reports the
  // chosen file through its title, which the test can read from outside.
  webkit_web_view_load_html(view,
                            "<input id=sheet type=file accept='.csv,.xlsx' hidden>"
                            "<script>sheet.onchange = () => { document.title = 'chosen ' + sheet.files[0].name; };</script>",
                            "tolvane://localhost/index.html");
  ASSERT_TRUE(run_until([&] { return loaded; }));

  const char* open = "document.getElementById('sheet').click()";
  webkit_web_view_evaluate_javascript(view, open, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  GtkFileChooser* chooser = nullptr;
  ASSERT_TRUE(run_until([&] { return (chooser = shown_file_chooser()) != nullptr; }));

  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), ".csv, .xlsx");
  EXPECT_TRUE(listed(filter, "March rent.CSV"));
  EXPECT_TRUE(listed(filter, "april.xlsx"));
  EXPECT_FALSE(listed(filter, "notes.txt"));
  // `.xls` is the start of the accepted `.xlsx`, so this shows that the whole extension is
  // compared.
  EXPECT_FALSE(listed(filter, "old.xls"));

  gtk_file_chooser_set_filename(chooser, sheet.c_str());
  // The chooser selects the file once it has read the folder.
  ASSERT_TRUE(run_until([&] {
    // The call returns a newly allocated string, or null while nothing is selected, so each round
    // frees its own copy.
    gchar* selected = gtk_file_chooser_get_filename(chooser);
    const bool chosen = selected && sheet == selected;
    g_free(selected);
    return chosen;
  }));
  // Answers the dialog as its accept button would, after which the input's change handler sets the
  // title.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(run_until([&] {
    const char* title = webkit_web_view_get_title(view);
    return title && std::string(title) == "chosen March rent.CSV";
  }));

  // Destroying the window takes the view inside it along; the references held on the manager and
  // the context are dropped after that.
  gtk_widget_destroy(window);
  g_object_unref(scripts);
  g_object_unref(context);
}
