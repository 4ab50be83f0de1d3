#pragma once

#include <string_view>

namespace tolvane::support {

// Writes one error-level record, "ERROR " and the message on one line, to the process's
// standard error, which the desktop session keeps in its journal.
void write_error_log(std::string_view message);

}  // namespace tolvane::support
