#pragma once

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/chequebooks: every chequebook, most recently updated first, each carrying
// its current `bank` and `template` records, with asset URLs for this caller.
HandlerResult list_chequebooks(const ApiState& state, const Headers& headers);

// POST and PUT /api/app/chequebooks: stores the body whole; an update names its record by
// `chequebookId`. The reply carries the stored record with its `bank` and `template`.
HandlerResult save_chequebook(const ApiState& state, const Headers& headers, support::Json body);

// DELETE /api/app/chequebooks: removes the chequebook `chequebookId` only; its cheques stay.
HandlerResult delete_chequebook(const ApiState& state, support::Json body);

}  // namespace tolvane::private_server
