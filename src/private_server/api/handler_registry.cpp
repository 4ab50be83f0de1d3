#include "private_server/api/handler_registry.hpp"

namespace tolvane::private_server {

HandlerTable registered_handlers() {
  HandlerTable handlers;
  // One line per handler, named as in the route table, for example:
  //   handlers["list_banks"] = headers_handler(list_banks);
  return handlers;
}

}  // namespace tolvane::private_server
