#pragma once

#include "private_server/api/handler.hpp"

namespace tolvane::private_server {

// The handlers the product serves, by route-table name. A route whose handler is not
// here answers as if the route did not exist.
HandlerTable registered_handlers();

}  // namespace tolvane::private_server
