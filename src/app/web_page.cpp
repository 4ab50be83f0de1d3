// Which addresses may be handed to the system's browser.
#include "app/web_page.hpp"

namespace tolvane::app {

Status check_web_page_url(std::string_view url) {
  if (url.starts_with("https://") || url.starts_with("http://")) return {};
  return fail("Only http and https URLs are supported.");
}

}  // namespace tolvane::app
