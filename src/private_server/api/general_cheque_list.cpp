// GET /api/app/general-cheques: its query, its kept table of cheque fields and the filtered page.
#include "private_server/api/general_cheque_list.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "private_server/api/list_tables.hpp"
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

// What a page tests of one cheque, worked out once from its parsed payload. Its text holds
// its search texts lowered and joined (payee, payeeName, memo, amount, status and voucherNo
// first, so the case-blind filters read their spans), then its createdAt (the sort key) and
// its chequebookId.
struct ChequeRow {
  std::shared_ptr<const StoredRecord> record;
  RowText text;
  uint32_t search_size = 0;
  TextSpan created;
  TextSpan chequebook;
  TextSpan payee;
  TextSpan payee_name;
  TextSpan status_text;
  TextSpan voucher_no;
  uint32_t chequebook_id = 0;
  uint32_t status = 0;
  DateKey issue_date;
  DateKey cheque_date;
};

std::shared_ptr<const void> read_cheque_fields(const support::Json& cheque) {
  JoinedTexts joined = joined_texts(lowered_search_texts(cheque_search_texts(cheque)));
  auto draft = std::make_shared<RowDraft<ChequeRow>>();
  ChequeRow& row = draft->row;
  row.search_size = static_cast<uint32_t>(joined.text.size());
  row.payee = joined.spans[0];
  row.payee_name = joined.spans[1];
  row.status_text = joined.spans[4];
  row.voucher_no = joined.spans[5];
  draft->text = std::move(joined.text);
  row.created = append_span(draft->text, field_str(cheque, "createdAt"));
  row.chequebook = append_span(draft->text, field_str(cheque, "chequebookId"));
  row.issue_date = date_key(normalize_filter_date(field_str(cheque, "issueDate")));
  row.cheque_date = date_key(normalize_filter_date(field_str(cheque, "chequeDate")));
  return draft;
}

// Every cheque of the kind, and the numbers of its whole-text filter fields.
struct ChequeTable {
  RowTable<ChequeRow> kept;
  TextIds chequebook_ids;
  TextIds statuses;

  void number(ChequeRow& row) {
    row.chequebook_id = chequebook_ids.add(kept.texts.view(row.text, row.chequebook));
    row.status = statuses.add(kept.texts.view(row.text, row.status_text));
  }
};

std::shared_ptr<void> build_cheque_table(const StoredList& list, const std::vector<std::shared_ptr<const void>>& fields) {
  auto table = std::make_shared<ChequeTable>();
  build_rows(table->kept, list, fields, [&](ChequeRow& row) { table->number(row); });
  return table;
}

void apply_cheque_change(void* kept, const RecordChange& change) {
  auto& table = *static_cast<ChequeTable*>(kept);
  apply_change(table.kept, change, [&](ChequeRow& row) { table.number(row); });
}

constexpr ListKeeper cheque_keeper{read_cheque_fields, build_cheque_table, apply_cheque_change};

// The filters as the table's numbers: none when a whole-text filter is unset.
struct ChequeKeys {
  std::optional<uint32_t> chequebook_id;
  std::optional<uint32_t> status;
};

// Every filter must hold; the cheap ones are tried first.
bool keeps(const ChequeRow& cheque, const char* text, const ChequeFilters& filters, const ChequeKeys& keys) {
  if (keys.chequebook_id && cheque.chequebook_id != *keys.chequebook_id) return false;
  // The whole status, so "Honored" never lists "Dishonored" cheques.
  if (keys.status && cheque.status != *keys.status) return false;
  if (!key_within(cheque.issue_date, filters.issue_from, filters.issue_to) ||
      !key_within(cheque.cheque_date, filters.cheque_from, filters.cheque_to)) {
    return false;
  }
  // An empty filter text is found in every member, so an unset filter keeps everything.
  if (!span_contains(text, cheque.payee, filters.payee) && !span_contains(text, cheque.payee_name, filters.payee)) {
    return false;
  }
  if (!span_contains(text, cheque.voucher_no, filters.voucher_no)) return false;
  return search_in(std::string_view(text, cheque.search_size), filters.search, [&] {
    const support::Json payload = support::parse_json(cheque.record->text).value_or(support::Json());
    return lowered_search_texts(cheque_search_texts(payload));
  });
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

  auto kept = state.database.kept_table("general-cheque", cheque_keeper);
  if (!kept) return api_error(500, kept.error());
  KeptPage page;
  {
    std::shared_lock reading((*kept)->lock);
    const auto& table = *static_cast<const ChequeTable*>((*kept)->value.get());
    const ChequeKeys keys{table.chequebook_ids.wanted(filters.chequebook_id), table.statuses.wanted(filters.status)};
    page = kept_page(table.kept, request,
                     [&](const ChequeRow& cheque, const char* text) { return keeps(cheque, text, filters, keys); });
  }
  JsonText answer{"{\"cheques\":"};
  append_record_array(answer.text, page.records, headers);
  answer.text += ',';
  append_member(answer.text, "filters", {{"applied", applied}});
  answer.text += ',';
  append_member(answer.text, "pagination", pagination(page.total, request));
  answer.text += '}';
  return answer;
}

}  // namespace tolvane::private_server
