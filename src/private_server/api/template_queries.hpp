#pragma once

#include <string>

#include "private_server/api/handler.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The query of GET /api/app/cheque-templates: `bankId` exactly once (empty allowed).
struct BankQuery {
  std::string bank_id;
};
Result<BankQuery> decode_bank_query(const QueryPairs& pairs);

// The query of GET /api/app/template-overrides: `templateId` exactly once (empty allowed).
struct TemplateQuery {
  std::string template_id;
};
Result<TemplateQuery> decode_template_query(const QueryPairs& pairs);

}  // namespace tolvane::private_server
