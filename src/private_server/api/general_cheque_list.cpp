#include "private_server/api/general_cheque_list.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "private_server/api/asset_urls.hpp"
#include "private_server/api/unicode_case.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Trimmed filter texts (empty: not applied) and the date bounds that could be read.
struct ChequeFilters {
  std::string search;
  std::string payee;
  std::string status;
  std::string voucher_no;
  std::string chequebook_id;
  std::optional<std::string> issue_from;
  std::optional<std::string> issue_to;
  std::optional<std::string> cheque_from;
  std::optional<std::string> cheque_to;
};

bool keeps(const support::Json& cheque, const ChequeFilters& filters) {
  if (!filters.chequebook_id.empty() && field_str(cheque, "chequebookId") != filters.chequebook_id) return false;
  if (!filters.search.empty() && !matches_search(cheque, filters.search)) return false;
  // An empty filter text is found in every member, so an unset filter keeps everything.
  if (!contains_ignore_case(field_str(cheque, "payee"), filters.payee) &&
      !contains_ignore_case(field_str(cheque, "payeeName"), filters.payee)) {
    return false;
  }
  // The whole status, so "Honored" never lists "Dishonored" cheques.
  if (!filters.status.empty() && unicode_lower(field_str(cheque, "status")) != unicode_lower(filters.status)) {
    return false;
  }
  if (!contains_ignore_case(field_str(cheque, "voucherNo"), filters.voucher_no)) return false;
  return within_date_range(cheque, "issueDate", filters.issue_from, filters.issue_to) &&
         within_date_range(cheque, "chequeDate", filters.cheque_from, filters.cheque_to);
}

std::string trimmed(std::string_view text) { return std::string(support::trim_unicode_whitespace(text)); }

}  // namespace

Result<GeneralChequeQuery> decode_general_cheque_query(const QueryPairs& pairs) {
  auto paging = decode_page_query(pairs);
  if (!paging) return fail(paging.error());
  GeneralChequeQuery query;
  query.paging = *paging;
  const std::pair<std::string_view, std::string*> texts[] = {
      {"search", &query.search},
      {"payee", &query.payee},
      {"status", &query.status},
      {"voucherNo", &query.voucher_no},
      {"chequebookId", &query.chequebook_id},
      {"issueDateFrom", &query.issue_date_from},
      {"issueDateTo", &query.issue_date_to},
      {"chequeDateFrom", &query.cheque_date_from},
      {"chequeDateTo", &query.cheque_date_to},
  };
  for (const auto& [name, target] : texts) {
    auto value = query_member(pairs, name);
    if (!value) return fail(value.error());
    *target = std::move(*value).value_or("");
  }
  return query;
}

HandlerResult list_general_cheques(const ApiState& state, const Headers& headers, GeneralChequeQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  const PageRequest request = page_request(query.paging);
  const ChequeFilters filters{trimmed(query.search),
                              trimmed(query.payee),
                              trimmed(query.status),
                              trimmed(query.voucher_no),
                              trimmed(query.chequebook_id),
                              normalize_filter_date(query.issue_date_from),
                              normalize_filter_date(query.issue_date_to),
                              normalize_filter_date(query.cheque_date_from),
                              normalize_filter_date(query.cheque_date_to)};
  // Dates are echoed as sent, also when they were ignored as unreadable.
  const support::Json applied = {{"chequeDateFrom", trimmed(query.cheque_date_from)},
                                 {"chequeDateTo", trimmed(query.cheque_date_to)},
                                 {"chequebookId", filters.chequebook_id},
                                 {"issueDateFrom", trimmed(query.issue_date_from)},
                                 {"issueDateTo", trimmed(query.issue_date_to)},
                                 {"payee", filters.payee},
                                 {"search", filters.search},
                                 {"status", filters.status},
                                 {"voucherNo", filters.voucher_no}};

  auto cheques = state.database.list_resources("general-cheque");
  if (!cheques) return api_error(500, cheques.error());
  std::erase_if(*cheques, [&](const support::Json& cheque) { return !keeps(cheque, filters); });
  sort_newest_first(*cheques);

  Page page = take_page(std::move(*cheques), request);
  support::Json listed = support::Json::array();
  for (auto& cheque : page.records) {
    rewrite_asset_urls(cheque, headers);
    listed.push_back(std::move(cheque));
  }
  return support::Json{{"cheques", std::move(listed)},
                       {"filters", {{"applied", applied}}},
                       {"pagination", std::move(page.pagination)}};
}

}  // namespace tolvane::private_server
