// GTK's file dialogs for the page's file inputs and downloads.
#include "shell/file_dialogs.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "shell/asset_scheme.hpp"
#include "shell/download_report.hpp"
#include "shell/file_types.hpp"
#include "shell/page_script.hpp"
#include "support/text.hpp"

namespace tolvane::shell {

namespace {

// Answers the page's file inputs with a native chooser and saves its downloads through a save
// dialog. For an input, a script first reads the accept list from the page, and the dialog opens
// once the answer arrives. For a download, a PageDownload attached at the start collects the
// chosen path and the outcome, and the finished handler settles the partial file and reports to
// the page. The dialogs are answered in later callbacks, so the request or download is referenced
// before the wait and released in the response handler.
std::string take_gchar(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

// ---- Choosing files for an <input type="file">

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = WEBKIT_FILE_CHOOSER_REQUEST(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<const gchar*> paths;
    for (GSList* item = chosen; item; item = item->next) paths.push_back(static_cast<const gchar*>(item->data));
    // The array borrows its strings from `chosen`, so that list is freed only after the call; the
    // null marks the array's end.
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, paths.data());
    g_slist_free_full(chosen, g_free);
  } else {
    // Any response other than Accept, such as closing the dialog, cancels, so the page's request
    // does not stay open.
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

// Takes over the reference to `request`.
void show_file_chooser(const CallingWindow& main, WebKitFileChooserRequest* request, const std::string& accept) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  // A native dialog is not owned by GTK: the reference made here keeps it alive until
  // on_chooser_response drops it.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(multiple ? "Select Files" : "Select File", main.window,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  // WebKit hands over MIME types only; extensions in the accept list come from the page.
  if (auto types = accepted_file_types(accept)) {
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), make_file_filter(*types));
  } else if (GtkFileFilter* by_type = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), by_type);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Carries a chooser request across the wait for the page's script. It holds one reference to
// `request`, which show_file_chooser takes over; deleting the query does not release it.
struct AcceptQuery {
  const CallingWindow* main;
  WebKitFileChooserRequest* request;
};

void on_accept_read(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AcceptQuery> query(static_cast<AcceptQuery*>(data));
  std::string accept;
  // A failed script or a value that is not a string leaves `accept` empty, and the dialog still
  // opens, so the request still gets an answer.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    if (jsc_value_is_string(value)) accept = take_gchar(jsc_value_to_string(value));
    g_object_unref(value);
  }
  show_file_chooser(*query->main, query->request, accept);
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  auto* query = new AcceptQuery{static_cast<const CallingWindow*>(data), WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))};
  const std::string expression = take_file_accept_expression();
  webkit_web_view_evaluate_javascript(view, expression.c_str(), static_cast<gssize>(expression.size()), nullptr,
                                      nullptr, nullptr, on_accept_read, query);
  // TRUE tells WebKit that the request is handled here and will be answered later.
  return TRUE;
}

// ---- Saving downloads from the page

// One download from the page. WebKit writes into a fresh file beside the chosen one,
// which replaces the chosen file only once every byte has arrived, so a failed or
// cancelled download never leaves a partial file or spoils an existing one.
struct PageDownload {
  const CallingWindow* main;
  std::string url;
  // Empty until the user accepts a local file; still empty after the dialog means cancelled.
  std::string chosen_path;
  // Set only once the file exists, so a non-empty path means there is something to rename or
  // remove.
  std::string partial_path;
  bool cancelled = false;
  // Non-empty means failed, and takes precedence over `cancelled` in the reported status.
  std::string failure;
};

constexpr const char* download_key = "tolvane-page-download";

// Works only for downloads that on_download_started accepted, since the data is attached there
// before the handlers are connected. The reference is good for as long as the download object
// lives.
PageDownload& page_download(WebKitDownload* download) {
  return *static_cast<PageDownload*>(g_object_get_data(G_OBJECT(download), download_key));
}

std::string downloads_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

// Creates an empty file beside `chosen` for WebKit to fill; its mode follows the umask.
bool make_partial_file(PageDownload& run) {
  const std::string folder = take_gchar(g_path_get_dirname(run.chosen_path.c_str()));
  const std::string name = take_gchar(g_path_get_basename(run.chosen_path.c_str()));
  // For /home/u/a.pdf this gives /home/u/.a.pdf.XXXXXX. Staying in the same folder keeps both
  // names on one file system, which the final rename needs.
  std::string pattern = take_gchar(g_build_filename(folder.c_str(), ("." + name + ".XXXXXX").c_str(), nullptr));
  // Replaces the X's in `pattern` in place, so afterwards it holds the real name of the file.
  const int fd = g_mkstemp_full(pattern.data(), O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    run.failure = "Cannot write in " + folder + ": " + g_strerror(errno);
    return false;
  }
  close(fd);
  run.partial_path = pattern;
  return true;
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = WEBKIT_DOWNLOAD(data);
  PageDownload& run = page_download(download);
  if (response == GTK_RESPONSE_ACCEPT) {
    run.chosen_path = take_gchar(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
  }
  if (!run.chosen_path.empty() && make_partial_file(run)) {
    // The partial file already exists, so WebKit must be allowed to write over it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, run.partial_path.c_str());
  } else {
    // With no failure text the user backed out; otherwise make_partial_file failed and its text is
    // kept. This is settled before the cancel call, whose own error must not change the outcome.
    run.cancelled = run.failure.empty();
    webkit_download_cancel(download);
  }
  g_object_unref(download);
  g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  PageDownload& run = page_download(download);
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Save File", run.main->window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The question about replacing a file has to be asked here, because WebKit is only given the
  // partial file's name.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), downloads_folder().c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), download_file_name(suggested_name ? suggested_name : "").c_str());
  // The extra reference keeps the download alive while the dialog is open; on_save_response
  // releases it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;  // the download waits for the dialog's answer
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  PageDownload& run = page_download(download);
  // An outcome recorded by on_save_response stands: a folder that cannot be written remains a
  // failure although the download was then cancelled.
  if (!run.failure.empty() || run.cancelled) return;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    run.cancelled = true;
  } else {
    run.failure = error && error->message ? error->message : "the download failed";
  }
}

// WebKit emits this signal after a failure or a cancellation too, so all three outcomes are
// reported from here.
void on_download_finished(WebKitDownload* download, gpointer) {
  PageDownload& run = page_download(download);
  if (!run.partial_path.empty()) {
    const bool complete = run.failure.empty() && !run.cancelled;
    if (complete && g_rename(run.partial_path.c_str(), run.chosen_path.c_str()) != 0) {
      run.failure = "Cannot save " + run.chosen_path + ": " + g_strerror(errno);
    }
    // The second test catches a rename that failed just above, where `complete` is still true.
    if (!complete || !run.failure.empty()) g_unlink(run.partial_path.c_str());
  }
  const char* status = !run.failure.empty() ? "failed" : run.cancelled ? "cancelled" : "saved";
  auto* view = run.main->web_view;
  const char* page = webkit_web_view_get_uri(view);
  // The view may have moved to another page meanwhile; the event, with its URL and message, goes
  // only to the app's own pages.
  if (!is_app_url(page ? page : "")) return;
  const std::string script = download_ended_script(run.url, status, run.failure);
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  const auto* main = static_cast<const CallingWindow*>(data);
  // The signal comes from the whole context, so downloads of other views are left alone.
  if (webkit_download_get_web_view(download) != main->web_view) return;
  const char* url = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_object_set_data_full(G_OBJECT(download), download_key, new PageDownload{main, url ? url : "", {}, {}, false, {}},
                         [](gpointer run) { delete static_cast<PageDownload*>(run); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

}  // namespace

// Returns a filter with a floating reference, which the file chooser takes over when the filter is
// added. A file is shown if it matches any one of the patterns or MIME types.
GtkFileFilter* make_file_filter(const FileTypeFilter& types) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, types.name.c_str());
  for (const auto& pattern : types.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
  for (const auto& type : types.mime_types) gtk_file_filter_add_mime_type(filter, type.c_str());
  return filter;
}

// The handlers keep the address of `main`, not a copy, so it must outlive both signal sources, and
// its web view must be set before this call.
void handle_file_dialogs(_WebKitWebContext* context, const CallingWindow& main) {
  g_signal_connect(main.web_view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), const_cast<CallingWindow*>(&main));
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), const_cast<CallingWindow*>(&main));
}

}  // namespace tolvane::shell
