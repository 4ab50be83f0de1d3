// Prints the page on the sheet size its print style asks for.
#include "shell/print.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "shell/page_script.hpp"

namespace tolvane::shell {

namespace {

constexpr double max_paper_mm = 10000;

// No print scale: WebKit lays out a print page narrower than the paper and widens its
// layout to the print page's width when that is wider, drawing it to the paper's width.
// A print page exactly as wide as its sheet thus prints true, up to every edge. A scale
// would shrink the paper's printable area with the content and cut off the right side.
constexpr double print_scale_percent = 100;

Result<double> millimetres(const support::Json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_number()) {
    return fail(argument_error(webview_print_command, key, "a number of millimetres is required."));
  }
  const double mm = found->get<double>();
  if (!std::isfinite(mm) || mm <= 0 || mm > max_paper_mm) {
    return fail(argument_error(webview_print_command, key, "the size must be above 0 and at most 10000 mm."));
  }
  return mm;
}

// One print from scheduling to its end; owns references to the view and window so a
// window closed meanwhile does not leave it dangling.
struct PrintJob {
  WebKitWebView* view;
  GtkWindow* window;
  PaperSize paper;
  PrintOptions options;
  WebKitPrintOperation* operation = nullptr;
};

void dispatch_afterprint(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, "window.dispatchEvent(new Event('afterprint'))", -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void end_job(PrintJob* job) {
  if (job->operation) g_object_unref(job->operation);
  g_object_unref(job->view);
  g_object_unref(job->window);
  delete job;
}

GtkPageSetup* page_setup_for(PaperSize paper) {
  char name[64];
  std::snprintf(name, sizeof name, "custom_%.2fx%.2fmm", paper.width_mm, paper.height_mm);
  GtkPaperSize* size = gtk_paper_size_new_custom(name, name, paper.width_mm, paper.height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(setup, size);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  gtk_paper_size_free(size);
  return setup;
}

GtkPrintSettings* print_settings_for(const PrintJob& job, GtkPageSetup* setup) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup));
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_scale(settings, print_scale_percent);
  if (job.options.pdf_output) {
    gchar* uri = g_filename_to_uri(job.options.pdf_output->c_str(), nullptr, nullptr);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
  }
  return settings;
}

void on_print_finished(WebKitPrintOperation*, gpointer data) { end_job(static_cast<PrintJob*>(data)); }

gboolean run_job(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  job->operation = webkit_print_operation_new(job->view);
  GtkPageSetup* setup = page_setup_for(job->paper);
  GtkPrintSettings* settings = print_settings_for(*job, setup);
  webkit_print_operation_set_page_setup(job->operation, setup);
  webkit_print_operation_set_print_settings(job->operation, settings);
  g_object_unref(setup);
  g_object_unref(settings);
  // "finished" follows a print, also a failed one, but not a cancelled dialog.
  g_signal_connect(job->operation, "finished", G_CALLBACK(on_print_finished), job);

  if (job->options.pdf_output) {
    webkit_print_operation_print(job->operation);
    return G_SOURCE_REMOVE;
  }
  // The dialog runs modally here.
  if (webkit_print_operation_run_dialog(job->operation, job->window) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_signal_handlers_disconnect_by_func(job->operation, reinterpret_cast<gpointer>(on_print_finished), job);
    // WebKit raises "afterprint" only after a print, not after a cancelled dialog.
    dispatch_afterprint(job->view);
    end_job(job);
  }
  return G_SOURCE_REMOVE;
}

void on_page_size_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value) {
    gchar* json = jsc_value_to_json(value, 0);
    if (json) {
      auto args = support::parse_json(json);
      if (args && args->is_object()) {
        if (auto paper = decode_paper_size(*args)) job->paper = *paper;
      }
      g_free(json);
    }
    g_object_unref(value);
  }
  run_job(job);
}

PrintJob* new_job(const CallingWindow& target, PaperSize paper, const PrintOptions& options) {
  return new PrintJob{WEBKIT_WEB_VIEW(g_object_ref(target.web_view)), GTK_WINDOW(g_object_ref(target.window)), paper,
                      options};
}

}  // namespace

Result<PaperSize> decode_paper_size(const support::Json& args) {
  const bool has_width = args.contains("widthMm") && !args["widthMm"].is_null();
  const bool has_height = args.contains("heightMm") && !args["heightMm"].is_null();
  PaperSize paper;
  if (has_width || has_height) {
    auto width = millimetres(args, "widthMm");
    if (!width) return fail(width.error());
    auto height = millimetres(args, "heightMm");
    if (!height) return fail(height.error());
    paper.width_mm = *width;
    paper.height_mm = *height;
  }
  return paper;
}

void print_web_view(const CallingWindow& target, PaperSize paper, const PrintOptions& options) {
  g_idle_add(run_job, new_job(target, paper, options));
}

Status print_current_webview(const CallingWindow& target, const PrintOptions& options) {
  if (!target.web_view || !target.window) return fail("The calling window has no web view to print.");
  PrintJob* job = new_job(target, PaperSize{}, options);
  const std::string expression = page_size_expression();
  webkit_web_view_evaluate_javascript(job->view, expression.c_str(), -1, nullptr, nullptr, nullptr, on_page_size_read,
                                      job);
  return {};
}

}  // namespace tolvane::shell
