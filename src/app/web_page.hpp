#pragma once

#include <string_view>

#include "support/result.hpp"

namespace tolvane::app {

// Only addresses whose bytes begin exactly with "https://" or "http://" may be opened.
Status check_web_page_url(std::string_view url);

}  // namespace tolvane::app
