#include "private_server/api/cheque_job_list.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "private_server/api/asset_urls.hpp"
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
std::optional<std::string_view> created_date(const support::Json& job) {
  const auto created = job.find("createdAt");
  if (created == job.end() || !created->is_string()) return std::nullopt;
  const std::string_view text = created->get_ref<const std::string&>();
  if (text.size() < 10 || (text.size() > 10 && is_continuation_byte(text[10]))) return std::nullopt;
  return text.substr(0, 10);
}

bool mentions(const support::Json& job, std::string_view term) {
  constexpr std::array<std::string_view, 6> members = {"voucherNo", "customer", "payee", "unit", "contactNo",
                                                        "propertyRef"};
  for (const auto member : members) {
    if (contains_ignore_case(field_str(job, member), term)) return true;
  }
  return contains_ignore_case(nested_field_str(job, "bank", "name"), term) ||
         contains_ignore_case(nested_field_str(job, "template", "name"), term);
}

bool keeps(const support::Json& job, const JobFilters& filters) {
  if (!filters.bank_id.empty() && nested_field_str(job, "bank", "id") != filters.bank_id) return false;
  if (!filters.search.empty() && !mentions(job, filters.search)) return false;
  if (filters.created_from || filters.created_to) {
    const auto date = created_date(job);
    if (!date) return false;
    if (filters.created_from && *date < *filters.created_from) return false;
    if (filters.created_to && *date > *filters.created_to) return false;
  }
  return true;
}

// {id, name} of every bank that a saved job names with text members, the most recently
// updated job's name winning, sorted by name.
support::Json bank_options(const std::vector<support::Json>& jobs) {
  std::vector<std::pair<std::string, std::string>> options;  // name, id
  std::unordered_set<std::string> seen;
  for (const auto& job : jobs) {
    const auto bank = job.find("bank");
    if (bank == job.end() || !bank->is_object()) continue;
    const auto id = bank->find("id");
    const auto name = bank->find("name");
    if (id == bank->end() || !id->is_string() || name == bank->end() || !name->is_string()) continue;
    const std::string& bank_id = id->get_ref<const std::string&>();
    if (seen.insert(bank_id).second) options.emplace_back(name->get<std::string>(), bank_id);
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

HandlerResult list_cheque_jobs(const ApiState& state, const Headers& headers, ChequeJobQuery query) {
  if (auto caller = authorized_registration(state, headers); !caller) return caller;
  const PageRequest request = page_request(query.paging);
  const JobFilters filters{trimmed(query.search), trimmed(query.bank_id),
                           normalize_filter_date(query.created_date_from),
                           normalize_filter_date(query.created_date_to)};
  // Dates are echoed as sent, also when they were ignored as unreadable.
  const support::Json applied = {{"bankId", filters.bank_id},
                                 {"createdDateFrom", trimmed(query.created_date_from)},
                                 {"createdDateTo", trimmed(query.created_date_to)},
                                 {"search", filters.search}};

  auto jobs = state.database.list_resources("cheque-job");
  if (!jobs) return api_error(500, jobs.error());
  support::Json banks = bank_options(*jobs);
  std::erase_if(*jobs, [&](const support::Json& job) { return !keeps(job, filters); });
  sort_newest_first(*jobs);

  Page page = take_page(std::move(*jobs), request);
  support::Json listed = support::Json::array();
  for (auto& job : page.records) {
    rewrite_asset_urls(job, headers);
    listed.push_back(std::move(job));
  }
  return support::Json{{"filters", {{"applied", applied}, {"options", {{"banks", std::move(banks)}}}}},
                       {"jobs", std::move(listed)},
                       {"pagination", std::move(page.pagination)}};
}

}  // namespace tolvane::private_server
