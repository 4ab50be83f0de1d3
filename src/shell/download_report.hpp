#pragma once

#include <string>
#include <string_view>

namespace tolvane::shell {

// Raised on the page's window when a download from the page has ended, with the detail
// { url, status: "saved" | "cancelled" | "failed", message }.
inline constexpr std::string_view download_ended_event = "marrowbeckfern:download-ended";

// The file name a download is offered under: the page's suggestion without any folder
// part, or "download" when nothing usable is left.
std::string download_file_name(std::string_view suggested);

// A script that raises the download-ended event for the download of `url`.
std::string download_ended_script(std::string_view url, std::string_view status, std::string_view message);

}  // namespace tolvane::shell
