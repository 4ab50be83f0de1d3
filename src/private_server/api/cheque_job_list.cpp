#include "private_server/api/cheque_job_list.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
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

// What the filters and bank options read of one job, worked out once per stored text.
struct JobFields {
  std::string bank_id;
  SearchTexts search;
  std::optional<std::string> created_date;
  std::string created_at;
  // {id, name} when the job's bank has both as text.
  std::optional<std::pair<std::string, std::string>> bank_option;
};

JobFields job_fields(const StoredRecord& record) {
  const support::Json job = support::parse_json(record.text).value_or(support::Json());
  JobFields fields;
  fields.bank_id = nested_field_str(job, "bank", "id");
  std::vector<std::string> texts;
  for (const std::string_view member : {"voucherNo", "customer", "payee", "unit", "contactNo", "propertyRef"}) {
    texts.push_back(field_str(job, member));
  }
  texts.push_back(nested_field_str(job, "bank", "name"));
  texts.push_back(nested_field_str(job, "template", "name"));
  fields.search = lowered_search_texts(texts);
  if (!job.is_object()) return fields;
  fields.created_date = created_date(job);
  fields.created_at = field_str(job, "createdAt");
  const auto bank = job.find("bank");
  if (bank == job.end() || !bank->is_object()) return fields;
  const auto id = bank->find("id");
  const auto name = bank->find("name");
  if (id != bank->end() && id->is_string() && name != bank->end() && name->is_string()) {
    fields.bank_option.emplace(id->get<std::string>(), name->get<std::string>());
  }
  return fields;
}

// One job's filter fields in its list's table.
struct JobRow {
  const StoredRecord* record;
  const JobFields* fields;
  uint32_t bank_id;
  TextSpan search;  // the joined, lowered search texts
  DateKey created_date;
};

// Every job of a list, newest createdAt first (equal times in the store's order), and the
// bank options the list offers.
struct JobTable {
  std::vector<JobRow> rows;
  std::string text;
  TextIds bank_ids;
  support::Json bank_options;
};

// {id, name} of every bank that a saved job names with text members, the most recently
// updated job's name winning, sorted by name.
support::Json bank_options(const std::vector<std::shared_ptr<const JobFields>>& jobs) {
  std::vector<std::pair<std::string, std::string>> options;  // name, id
  std::unordered_set<std::string_view> seen;
  for (const auto& fields : jobs) {
    if (!fields->bank_option) continue;
    const auto& [id, name] = *fields->bank_option;
    if (seen.insert(id).second) options.emplace_back(name, id);
  }
  std::stable_sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  support::Json list = support::Json::array();
  for (auto& [name, id] : options) list.push_back({{"id", std::move(id)}, {"name", std::move(name)}});
  return list;
}

JobTable job_table(const StoredList& list) {
  const auto fields = list_fields<JobFields>(list, "cheque-job fields", job_fields);
  const std::vector<size_t> order = newest_first_order(*fields);
  JobTable table;
  table.bank_options = bank_options(*fields);
  table.rows.reserve(order.size());
  for (const size_t i : order) {
    const JobFields& job = *(*fields)[i];
    table.rows.push_back(JobRow{list.records[i].get(), &job, table.bank_ids.add(job.bank_id),
                                append_text(table.text, job.search.joined), date_key(job.created_date)});
  }
  return table;
}

// Every filter must hold; the cheap ones are tried first.
bool keeps(const JobTable& table, const JobRow& job, const JobFilters& filters, std::optional<uint32_t> bank_id) {
  if (bank_id && job.bank_id != *bank_id) return false;
  if (!key_within(job.created_date, filters.created_from, filters.created_to)) return false;
  return search_in(table.text, job.search, job.fields->search, filters.search);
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

  auto stored = state.database.stored_resources("cheque-job");
  if (!stored) return api_error(500, stored.error());
  const StoredList& list = **stored;
  const auto table = list.memo.remembered<JobTable>("cheque-job table", [&] { return job_table(list); });
  const auto bank_id = table->bank_ids.wanted(filters.bank_id);
  const PageSpan span = page_span(request);
  std::vector<const StoredRecord*> page;
  size_t total = 0;
  for (const JobRow& job : table->rows) {
    if (!keeps(*table, job, filters, bank_id)) continue;
    if (span.holds(total)) page.push_back(job.record);
    ++total;
  }
  JsonText answer{"{"};
  append_member(answer.text, "filters", {{"applied", applied}, {"options", {{"banks", table->bank_options}}}});
  answer.text += ",\"jobs\":";
  append_record_array(answer.text, page, headers);
  answer.text += ',';
  append_member(answer.text, "pagination", pagination(total, request));
  answer.text += '}';
  return answer;
}

}  // namespace tolvane::private_server
