// GET /api/app/cheque-jobs: its query, its kept table of job fields and the filtered page.
#include "private_server/api/cheque_job_list.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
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

struct JobFilters {
  std::string search;
  std::string bank_id;
  std::optional<std::string> created_from;
  std::optional<std::string> created_to;
};

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The UTC calendar date that begins the record's createdAt, if it has that shape.
std::optional<std::string> created_date(const support::Json& job) {
  const auto created = job.find("createdAt");
  if (created == job.end() || !created->is_string()) return std::nullopt;
  const std::string_view text = created->get_ref<const std::string&>();
  if (text.size() < 10 || (text.size() > 10 && is_continuation_byte(text[10]))) return std::nullopt;
  return std::string(text.substr(0, 10));
}

std::vector<std::string> job_search_texts(const support::Json& job) {
  std::vector<std::string> texts;
  for (const std::string_view member : {"voucherNo", "customer", "payee", "unit", "contactNo", "propertyRef"}) {
    texts.push_back(field_str(job, member));
  }
  texts.push_back(nested_field_str(job, "bank", "name"));
  texts.push_back(nested_field_str(job, "template", "name"));
  return texts;
}

// What a page and the bank options read of one job, worked out once from its parsed payload.
// Its text holds its search texts lowered and joined, then its createdAt (the sort key), its
// bank's id and, when its bank has both id and name as text, the name it offers.
struct JobRow {
  std::shared_ptr<const StoredRecord> record;
  RowText text;
  uint32_t search_size = 0;
  TextSpan created;
  TextSpan bank;
  TextSpan bank_name;
  bool offers_bank = false;
  uint32_t bank_id = 0;
  DateKey created_date;
};

std::shared_ptr<const void> read_job_fields(const support::Json& job) {
  auto draft = std::make_shared<RowDraft<JobRow>>();
  JobRow& row = draft->row;
  draft->text = joined_texts(lowered_search_texts(job_search_texts(job))).text;
  row.search_size = static_cast<uint32_t>(draft->text.size());
  row.created = append_span(draft->text, field_str(job, "createdAt"));
  row.bank = append_span(draft->text, nested_field_str(job, "bank", "id"));
  if (!job.is_object()) return draft;
  row.created_date = date_key(created_date(job));
  const auto bank = job.find("bank");
  if (bank == job.end() || !bank->is_object()) return draft;
  const auto id = bank->find("id");
  const auto name = bank->find("name");
  if (id != bank->end() && id->is_string() && name != bank->end() && name->is_string()) {
    row.offers_bank = true;
    row.bank_name = append_span(draft->text, name->get_ref<const std::string&>());
  }
  return draft;
}

// Every job of the kind, the numbers of its bank ids and the bank options the list offers.
struct JobTable {
  RowTable<JobRow> kept;
  TextIds bank_ids;
  support::Json bank_options;

  void number(JobRow& row) { row.bank_id = bank_ids.add(kept.texts.view(row.text, row.bank)); }
};

// Whether a record comes before another in the store's order (most recently updated first).
bool stored_before(const StoredRecord& a, const StoredRecord& b) {
  return a.updated_at != b.updated_at ? a.updated_at > b.updated_at : a.row_id < b.row_id;
}

// {id, name} of every bank that a saved job names with text members, the most recently
// updated job's name winning, sorted by name (equal names in the store's order).
support::Json bank_options(const RowTable<JobRow>& kept) {
  std::unordered_map<uint32_t, const JobRow*> newest;  // by bank id
  for (const JobRow& row : kept.rows) {
    if (!row.offers_bank) continue;
    const auto [found, added] = newest.try_emplace(row.bank_id, &row);
    if (!added && stored_before(*row.record, *found->second->record)) found->second = &row;
  }
  std::vector<const JobRow*> options;
  options.reserve(newest.size());
  for (const auto& [id, row] : newest) options.push_back(row);
  const auto name = [&](const JobRow* row) { return kept.texts.view(row->text, row->bank_name); };
  std::sort(options.begin(), options.end(), [&](const JobRow* a, const JobRow* b) {
    return name(a) != name(b) ? name(a) < name(b) : stored_before(*a->record, *b->record);
  });
  support::Json list = support::Json::array();
  for (const JobRow* row : options) {
    list.push_back({{"id", kept.texts.view(row->text, row->bank)}, {"name", name(row)}});
  }
  return list;
}

std::shared_ptr<void> build_job_table(const StoredList& list, const std::vector<std::shared_ptr<const void>>& fields) {
  auto table = std::make_shared<JobTable>();
  build_rows(table->kept, list, fields, [&](JobRow& row) { table->number(row); });
  table->bank_options = bank_options(table->kept);
  return table;
}

void apply_job_change(void* kept, const RecordChange& change) {
  auto& table = *static_cast<JobTable*>(kept);
  apply_change(table.kept, change, [&](JobRow& row) { table.number(row); });
  table.bank_options = bank_options(table.kept);
}

constexpr ListKeeper job_keeper{read_job_fields, build_job_table, apply_job_change};

// Every filter must hold; the cheap ones are tried first.
bool keeps(const JobRow& job, const char* text, const JobFilters& filters, std::optional<uint32_t> bank_id) {
  if (bank_id && job.bank_id != *bank_id) return false;
  if (!key_within(job.created_date, filters.created_from, filters.created_to)) return false;
  return search_in(std::string_view(text, job.search_size), filters.search, [&] {
    const support::Json payload = support::parse_json(job.record->text).value_or(support::Json());
    return lowered_search_texts(job_search_texts(payload));
  });
}

std::string trimmed(std::string_view text) { return std::string(support::trim_unicode_whitespace(text)); }

}  // namespace

Result<ChequeJobQuery> decode_cheque_job_query(const QueryPairs& pairs) {
  auto paging = decode_page_query(pairs);
  if (!paging) return fail(paging.error());
  ChequeJobQuery query;
  query.paging = *paging;
  const std::pair<std::string_view, std::string*> texts[] = {{"search", &query.search},
                                                             {"bankId", &query.bank_id},
                                                             {"createdDateFrom", &query.created_date_from},
                                                             {"createdDateTo", &query.created_date_to}};
  for (const auto& [name, target] : texts) {
    auto value = query_member(pairs, name);
    if (!value) return fail(value.error());
    *target = std::move(*value).value_or("");
  }
  return query;
}

TextResult list_cheque_jobs(const ApiState& state, const Headers& headers, ChequeJobQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return std::unexpected(caller.error());
  const PageRequest request = page_request(query.paging);
  const std::string search = trimmed(query.search);
  const JobFilters filters{unicode_lower(search), trimmed(query.bank_id),
                           normalize_filter_date(query.created_date_from),
                           normalize_filter_date(query.created_date_to)};
  // Dates are echoed as sent, also when they were ignored as unreadable.
  const support::Json applied = {{"bankId", filters.bank_id},
                                 {"createdDateFrom", trimmed(query.created_date_from)},
                                 {"createdDateTo", trimmed(query.created_date_to)},
                                 {"search", search}};

  auto kept = state.database.kept_table("cheque-job", job_keeper);
  if (!kept) return api_error(500, kept.error());
  KeptPage page;
  support::Json options;
  {
    std::shared_lock reading((*kept)->lock);
    const auto& table = *static_cast<const JobTable*>((*kept)->value.get());
    options = table.bank_options;
    const auto bank_id = table.bank_ids.wanted(filters.bank_id);
    page = kept_page(table.kept, request,
                     [&](const JobRow& job, const char* text) { return keeps(job, text, filters, bank_id); });
  }
  JsonText answer{"{"};
  append_member(answer.text, "filters", {{"applied", applied}, {"options", {{"banks", std::move(options)}}}});
  answer.text += ",\"jobs\":";
  append_record_array(answer.text, page.records, headers);
  answer.text += ',';
  append_member(answer.text, "pagination", pagination(page.total, request));
  answer.text += '}';
  return answer;
}

}  // namespace tolvane::private_server
