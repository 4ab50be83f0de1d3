#include "private_server/api/template_queries.hpp"

#include <optional>

namespace tolvane::private_server {

namespace {

// The value of the one member the query must carry; other keys are ignored.
Result<std::string> sole_member(const QueryPairs& pairs, std::string_view name) {
  std::optional<std::string> value;
  for (const auto& [key, text] : pairs) {
    if (key != name) continue;
    if (value) return fail("duplicate field `" + std::string(name) + "`");
    value = text;
  }
  if (!value) return fail("missing field `" + std::string(name) + "`");
  return std::move(*value);
}

}  // namespace

Result<BankQuery> decode_bank_query(const QueryPairs& pairs) {
  auto bank_id = sole_member(pairs, "bankId");
  if (!bank_id) return fail(bank_id.error());
  return BankQuery{std::move(*bank_id)};
}

Result<TemplateQuery> decode_template_query(const QueryPairs& pairs) {
  auto template_id = sole_member(pairs, "templateId");
  if (!template_id) return fail(template_id.error());
  return TemplateQuery{std::move(*template_id)};
}

}  // namespace tolvane::private_server
