#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::shell {

// What a file chooser shows for an <input type="file" accept="...">: file-name patterns
// for the extensions (".csv" matches "DATA.CSV" too) and the MIME types.
struct FileTypeFilter {
  std::string name;  // the accept list as the user reads it: ".csv, .xlsx"
  std::vector<std::string> patterns;
  std::vector<std::string> mime_types;
};

// The filter for an accept list; none when the list names nothing usable, so every
// file may be chosen. Items that are neither ".ext" nor "type/subtype" are left out.
std::optional<FileTypeFilter> accepted_file_types(std::string_view accept);

}  // namespace tolvane::shell
