#include "private_server/api/general_cheque_list.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "private_server/api/stored_answers.hpp"
#include "private_server/api/unicode_case.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Trimmed filter texts, lowered for the case-blind ones (empty: not applied), and the date
// bounds that could be read.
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

// What the filters read of one cheque, worked out once per stored text: lowered texts for
// the case-blind filters, normalised dates, and the sort key.
struct ChequeFields {
  std::string chequebook_id;
  SearchTexts search;
  std::string payee;  // lowered, as the three below
  std::string payee_name;
  std::string status;
  std::string voucher_no;
  std::optional<std::string> issue_date;
  std::optional<std::string> cheque_date;
  std::string created_at;
};

ChequeFields cheque_fields(const StoredRecord& record) {
  const support::Json cheque = support::parse_json(record.text).value_or(support::Json());
  ChequeFields fields;
  fields.chequebook_id = field_str(cheque, "chequebookId");
  fields.search = lowered_search_texts(cheque_search_texts(cheque));
  // cheque_search_texts begins with payee, payeeName, memo, amount, status, voucherNo.
  fields.payee = fields.search.lowered[0];
  fields.payee_name = fields.search.lowered[1];
  fields.status = fields.search.lowered[4];
  fields.voucher_no = fields.search.lowered[5];
  fields.issue_date = normalize_filter_date(field_str(cheque, "issueDate"));
  fields.cheque_date = normalize_filter_date(field_str(cheque, "chequeDate"));
  fields.created_at = field_str(cheque, "createdAt");
  return fields;
}

// Every filter must hold; the cheap ones are tried first.
bool keeps(const ChequeFields& cheque, const ChequeFilters& filters) {
  if (!filters.chequebook_id.empty() && cheque.chequebook_id != filters.chequebook_id) return false;
  // An empty filter text is found in every member, so an unset filter keeps everything.
  if (cheque.payee.find(filters.payee) == std::string::npos &&
      cheque.payee_name.find(filters.payee) == std::string::npos) {
    return false;
  }
  // The whole status, so "Honored" never lists "Dishonored" cheques.
  if (!filters.status.empty() && cheque.status != filters.status) return false;
  if (cheque.voucher_no.find(filters.voucher_no) == std::string::npos) return false;
  return date_within(cheque.issue_date, filters.issue_from, filters.issue_to) &&
         date_within(cheque.cheque_date, filters.cheque_from, filters.cheque_to) &&
         (filters.search.empty() || search_finds(cheque.search, filters.search));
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

TextResult list_general_cheques(const ApiState& state, const Headers& headers, GeneralChequeQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return std::unexpected(caller.error());
  const PageRequest request = page_request(query.paging);
  const std::string search = trimmed(query.search);
  const std::string payee = trimmed(query.payee);
  const std::string status = trimmed(query.status);
  const std::string voucher_no = trimmed(query.voucher_no);
  const std::string chequebook_id = trimmed(query.chequebook_id);
  // The case-blind filters compare lowered texts.
  const ChequeFilters filters{unicode_lower(search),
                              unicode_lower(payee),
                              unicode_lower(status),
                              unicode_lower(voucher_no),
                              chequebook_id,
                              normalize_filter_date(query.issue_date_from),
                              normalize_filter_date(query.issue_date_to),
                              normalize_filter_date(query.cheque_date_from),
                              normalize_filter_date(query.cheque_date_to)};
  // Dates are echoed as sent, also when they were ignored as unreadable.
  const support::Json applied = {{"chequeDateFrom", trimmed(query.cheque_date_from)},
                                 {"chequeDateTo", trimmed(query.cheque_date_to)},
                                 {"chequebookId", chequebook_id},
                                 {"issueDateFrom", trimmed(query.issue_date_from)},
                                 {"issueDateTo", trimmed(query.issue_date_to)},
                                 {"payee", payee},
                                 {"search", search},
                                 {"status", status},
                                 {"voucherNo", voucher_no}};

  auto stored = state.database.stored_resources("general-cheque");
  if (!stored) return api_error(500, stored.error());
  const StoredList& list = **stored;
  const auto fields = list_fields<ChequeFields>(list, "general-cheque list", cheque_fields);
  struct Kept {
    const StoredRecord* record;
    const ChequeFields* fields;
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < list.records.size(); ++i) {
    if (keeps(*(*fields)[i], filters)) kept.push_back(Kept{list.records[i].get(), (*fields)[i].get()});
  }
  sort_newest_first(kept, [](const Kept& cheque) -> const std::string& { return cheque.fields->created_at; });

  const PageSlice slice = page_slice(kept.size(), request);
  std::vector<const StoredRecord*> page;
  for (size_t i = slice.begin; i < slice.end; ++i) page.push_back(kept[i].record);
  JsonText answer{"{\"cheques\":"};
  append_record_array(answer.text, page, headers);
  answer.text += ',';
  append_member(answer.text, "filters", {{"applied", applied}});
  answer.text += ',';
  append_member(answer.text, "pagination", slice.pagination);
  answer.text += '}';
  return answer;
}

}  // namespace tolvane::private_server
