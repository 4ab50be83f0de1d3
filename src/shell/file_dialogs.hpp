#pragma once

#include "shell/command_call.hpp"
#include "shell/file_types.hpp"

struct _GtkFileFilter;
struct _WebKitWebContext;

namespace tolvane::shell {

// GTK's file dialogs for the main window's page: the file chooser of an
// <input type="file"> shows only the types its accept list names, and a download from
// the page (an <a download> of a generated file) asks where to save it, starting in the
// user's Downloads folder. The page learns how each download ended from the
// download-ended event. `main` must outlive the event loop.
void handle_file_dialogs(_WebKitWebContext* context, const CallingWindow& main);

// A new (floating) GTK filter passing the names and types of `types`.
_GtkFileFilter* make_file_filter(const FileTypeFilter& types);

}  // namespace tolvane::shell
