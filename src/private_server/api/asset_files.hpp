#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tolvane::private_server {

// Files of the assets folder, named by safe asset keys only: a name that is not one is
// refused with "Invalid asset key.", so no caller can reach outside the folder. Symbolic
// links inside the folder are never followed. Errors are the system's texts.

// Uploads are written under these names first; the underscore keeps such a name from ever
// being a servable asset key.
inline constexpr std::string_view partial_upload_prefix = "upload_";
inline constexpr std::string_view partial_upload_suffix = ".part";

// The longest file name the file systems the host runs on accept, in bytes.
inline constexpr size_t max_file_name_bytes = 255;

// Writes the bytes under `name` whole: into a temporary file beside it, flushed to disk,
// then renamed into place, so the name never shows a partly written file.
Status write_asset_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// The bytes of the regular file `name`; none when there is no such file.
Result<std::optional<std::string>> read_asset_file(const std::filesystem::path& folder, std::string_view name);

// Removes the file `name`; an absent file is no error.
Status remove_asset_file(const std::filesystem::path& folder, std::string_view name);

// Removes what uploads cut short by a crash left behind. Only while no upload runs.
void remove_partial_uploads(const std::filesystem::path& folder);

// Gives every regular file of the folder the mode 0600, as new uploads get, so files that
// older versions wrote readable by others are closed too. Links are not followed. Only while
// no upload runs.
void make_asset_files_private(const std::filesystem::path& folder);

// Whether `name` is a safe asset key naming a regular file of the folder.
bool asset_file_exists(const std::filesystem::path& folder, std::string_view name);

}  // namespace tolvane::private_server
