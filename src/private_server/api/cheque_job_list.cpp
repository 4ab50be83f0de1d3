#include "private_server/api/cheque_job_list.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

// Every filter must hold; the cheap ones are tried first.
bool keeps(const JobFields& job, const JobFilters& filters) {
  if (!filters.bank_id.empty() && job.bank_id != filters.bank_id) return false;
  if (filters.created_from || filters.created_to) {
    if (!job.created_date) return false;
    if (filters.created_from && *job.created_date < *filters.created_from) return false;
    if (filters.created_to && *job.created_date > *filters.created_to) return false;
  }
  return filters.search.empty() || search_finds(job.search, filters.search);
}

using JobEntry = std::pair<const StoredRecord*, const JobFields*>;

// {id, name} of every bank that a saved job names with text members, the most recently
// updated job's name winning, sorted by name.
support::Json bank_options(const std::vector<JobEntry>& jobs) {
  std::vector<std::pair<std::string, std::string>> options;  // name, id
  std::unordered_set<std::string_view> seen;
  for (const auto& [record, fields] : jobs) {
    if (!fields->bank_option) continue;
    const auto& [id, name] = *fields->bank_option;
    if (seen.insert(id).second) options.emplace_back(name, id);
  }
  std::stable_sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  support::Json list = support::Json::array();
  for (auto& [name, id] : options) list.push_back({{"id", std::move(id)}, {"name", std::move(name)}});
  return list;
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
  const auto fields = list_fields<JobFields>(list, "cheque-job list", job_fields);
  std::vector<JobEntry> jobs;
  jobs.reserve(list.records.size());
  for (size_t i = 0; i < list.records.size(); ++i) jobs.emplace_back(list.records[i].get(), (*fields)[i].get());
  support::Json banks = bank_options(jobs);
  std::erase_if(jobs, [&](const JobEntry& job) { return !keeps(*job.second, filters); });
  sort_newest_first(jobs, [](const JobEntry& job) -> const std::string& { return job.second->created_at; });

  const PageSlice slice = page_slice(jobs.size(), request);
  std::vector<const StoredRecord*> page;
  for (size_t i = slice.begin; i < slice.end; ++i) page.push_back(jobs[i].first);
  JsonText answer{"{"};
  append_member(answer.text, "filters", {{"applied", applied}, {"options", {{"banks", std::move(banks)}}}});
  answer.text += ",\"jobs\":";
  append_record_array(answer.text, page, headers);
  answer.text += ',';
  append_member(answer.text, "pagination", slice.pagination);
  answer.text += '}';
  return answer;
}

}  // namespace tolvane::private_server
