#pragma once

#include "private_server/api/handler.hpp"

namespace tolvane::private_server {

// "/health" and "/api/private/health": the storage probe with the uptime, in declared key
// order. A failing probe still answers 200, with the error as plain text.
Handler health_handler();

}  // namespace tolvane::private_server
