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

// What the filters and bank options read of one job, worked out once from its parsed payload.
struct JobFields {
  std::string bank_id;
  std::string search;  // the search texts lowered and joined
  DateKey created_date;
  std::string created;
  // {id, name} when the job's bank has both as text.
  std::optional<std::pair<std::string, std::string>> bank_option;

  std::string_view created_at() const { return created; }
};

std::vector<std::string> job_search_texts(const support::Json& job) {
  std::vector<std::string> texts;
  for (const std::string_view member : {"voucherNo", "customer", "payee", "unit", "contactNo", "propertyRef"}) {
    texts.push_back(field_str(job, member));
  }
  texts.push_back(nested_field_str(job, "bank", "name"));
  texts.push_back(nested_field_str(job, "template", "name"));
  return texts;
}

std::shared_ptr<const void> read_job_fields(const support::Json& job) {
  auto fields = std::make_shared<JobFields>();
  fields->bank_id = nested_field_str(job, "bank", "id");
  fields->search = joined_texts(lowered_search_texts(job_search_texts(job))).text;
  if (!job.is_object()) return fields;
  fields->created_date = date_key(created_date(job));
  fields->created = field_str(job, "createdAt");
  const auto bank = job.find("bank");
  if (bank == job.end() || !bank->is_object()) return fields;
  const auto id = bank->find("id");
  const auto name = bank->find("name");
  if (id != bank->end() && id->is_string() && name != bank->end() && name->is_string()) {
    fields->bank_option.emplace(id->get<std::string>(), name->get<std::string>());
  }
  return fields;
}

// One job's row.
struct JobRow {
  std::shared_ptr<const StoredRecord> record;
  const JobFields* fields;
  uint32_t bank_id;
  DateKey created_date;
};

// Every job of the kind, newest createdAt first (equal times in the store's order), and the
// bank options the list offers.
struct JobTable {
  std::vector<JobRow> rows;
  TextIds bank_ids;
  support::Json bank_options;

  JobRow row(const std::shared_ptr<const StoredRecord>& record, const JobFields* fields) {
    return JobRow{record, fields, bank_ids.add(fields->bank_id), fields->created_date};
  }
};

// Whether a record comes before another in the store's order (most recently updated first).
bool stored_before(const StoredRecord& a, const StoredRecord& b) {
  return a.updated_at != b.updated_at ? a.updated_at > b.updated_at : a.row_id < b.row_id;
}

// {id, name} of every bank that a saved job names with text members, the most recently
// updated job's name winning, sorted by name (equal names in the store's order).
support::Json bank_options(const std::vector<JobRow>& rows) {
  std::unordered_map<std::string_view, const JobRow*> newest;  // by bank id
  for (const JobRow& row : rows) {
    if (!row.fields->bank_option) continue;
    const auto [found, added] = newest.try_emplace(row.fields->bank_option->first, &row);
    if (!added && stored_before(*row.record, *found->second->record)) found->second = &row;
  }
  std::vector<const JobRow*> options;
  options.reserve(newest.size());
  for (const auto& [id, row] : newest) options.push_back(row);
  std::sort(options.begin(), options.end(), [](const JobRow* a, const JobRow* b) {
    const std::string& a_name = a->fields->bank_option->second;
    const std::string& b_name = b->fields->bank_option->second;
    return a_name != b_name ? a_name < b_name : stored_before(*a->record, *b->record);
  });
  support::Json list = support::Json::array();
  for (const JobRow* row : options) {
    list.push_back({{"id", row->fields->bank_option->first}, {"name", row->fields->bank_option->second}});
  }
  return list;
}

std::shared_ptr<void> build_job_table(const StoredList& list) {
  auto table = std::make_shared<JobTable>();
  table->rows = rows_in_order<JobRow, JobFields>(list, [&](const auto& record, const JobFields* fields) {
    return table->row(record, fields);
  });
  table->bank_options = bank_options(table->rows);
  return table;
}

void apply_job_change(void* kept, const RecordChange& change) {
  auto& table = *static_cast<JobTable*>(kept);
  apply_change<JobRow, JobFields>(table.rows, change, [&](const auto& record, const JobFields* fields) {
    return table.row(record, fields);
  });
  table.bank_options = bank_options(table.rows);
}

constexpr ListKeeper job_keeper{read_job_fields, build_job_table, apply_job_change};

// Every filter must hold; the cheap ones are tried first.
bool keeps(const JobRow& job, const JobFilters& filters, std::optional<uint32_t> bank_id) {
  if (bank_id && job.bank_id != *bank_id) return false;
  if (!key_within(job.created_date, filters.created_from, filters.created_to)) return false;
  return search_in(job.fields->search, filters.search, [&] {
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
    page = kept_page(table.rows, request, [&](const JobRow& job) { return keeps(job, filters, bank_id); });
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
