#pragma once

#include <filesystem>
#include <optional>

#include "shell/command_call.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::shell {

inline constexpr std::string_view webview_print_command = "plugin:webview|print";

// The sheet the page is printed on, portrait as given: width across, height down.
struct PaperSize {
  double width_mm = 210;
  double height_mm = 297;
};

// Reads { widthMm, heightMm } of a "plugin:webview|print" call; both sizes absent means
// A4 portrait. Each size must be a number of millimetres above 0 and at most 10,000.
Result<PaperSize> decode_paper_size(const support::Json& args);

struct PrintOptions {
  // Test builds only: print straight to this PDF file instead of opening the dialog.
  std::optional<std::filesystem::path> pdf_output;
};

// Opens the system print dialog for the window's page, modal for the window, on the
// given paper with zero margins and no scale, so CSS sizes print true. Returns once the
// dialog has been scheduled; the page receives "afterprint" when printing ends or is
// cancelled.
// Main thread only.
void print_web_view(const CallingWindow& target, PaperSize paper, const PrintOptions& options);

// The same for a print asked for natively: the paper size is read from the page first.
// Main thread only.
Status print_current_webview(const CallingWindow& target, const PrintOptions& options);

}  // namespace tolvane::shell
