#pragma once

#include "private_server/api/template_queries.hpp"
#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// GET /api/app/template-overrides?templateId=: the template's override, or null.
HandlerResult get_override(const ApiState& state, const Headers& headers, TemplateQuery query);

// PUT /api/app/template-overrides: stores the override under its templateId, replacing any
// earlier one. Overrides need no safety password.
HandlerResult save_override(const ApiState& state, support::Json body);

// DELETE /api/app/template-overrides: removes the template's override, if any.
HandlerResult delete_override(const ApiState& state, support::Json body);

}  // namespace tolvane::private_server
