// Decodes the queries of the template and template-override routes.
#include "private_server/api/template_queries.hpp"

#include "private_server/api/query_members.hpp"

namespace tolvane::private_server {

// Both decoders take the one required member from the query pairs, pass its error on unchanged
// when that fails, and otherwise move the text into the route's query struct without judging its
// content.
Result<BankQuery> decode_bank_query(const QueryPairs& pairs) {
  auto bank_id = required_query_member(pairs, "bankId");
  if (!bank_id) return fail(bank_id.error());
  return BankQuery{std::move(*bank_id)};
}

Result<TemplateQuery> decode_template_query(const QueryPairs& pairs) {
  auto template_id = required_query_member(pairs, "templateId");
  if (!template_id) return fail(template_id.error());
  return TemplateQuery{std::move(*template_id)};
}

}  // namespace tolvane::private_server
