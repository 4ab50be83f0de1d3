// Entry of the test build: the product with WebDriver automation of its window. Only the
// end-to-end tests run it.
#include <cstdlib>

#include "app/start.hpp"
#include "shell/automation.hpp"

int main() {
  tolvane::shell::TestHooks hooks;
  hooks.allow_automation = tolvane::shell::allow_automation;
  // Prints go straight to this PDF file instead of the print dialog.
  if (const char* pdf = std::getenv("TOLVANE_TEST_PRINT_PDF"); pdf && *pdf) hooks.print.pdf_output = pdf;
  tolvane::app::start(hooks);
}
