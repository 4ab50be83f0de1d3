#pragma once

#include <span>
#include <string>

#include "shell/embedded_assets.hpp"

struct _GdkPixbuf;
struct _GtkWindow;

namespace tolvane::shell {

// The window icon, 32 × 32, from the embedded image under `key`; null when no image is
// stored there or it does not decode.
_GdkPixbuf* decode_window_icon(std::span<const EmbeddedAsset> assets, const std::string& key);

// Decodes the icon on a worker thread and sets it on `window` when done: the image is large,
// and decoding it first held the page's load back by some 20 ms.
void set_window_icon_in_background(_GtkWindow* window, std::span<const EmbeddedAsset> assets, std::string key);

}  // namespace tolvane::shell
