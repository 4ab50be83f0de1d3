// Stores, lists and deletes saved cheque jobs and payment vouchers.
#include "private_server/api/cheque_jobs.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"
#include "private_server/api/stored_answers.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Cheque jobs and payment vouchers share one path here and differ only in the kind their records
// are stored under. Creating one settles its id, fills in the defaults, stores the record and
// answers with what was stored. Listing checks the caller's registration first and then turns the
// stored records into answer text.
constexpr std::string_view cheque_job_type = "cheque-job";
constexpr std::string_view voucher_type = "payment-voucher";

// Saves a cheque job or a payment voucher whole under its id.
HandlerResult create_job(const ApiState& state, support::Json body, std::string_view kind) {
  if (body.is_object()) {
    // A usable "jobId" takes the place of "id", and the stored record never holds "jobId" itself.
    // {"jobId": "J7", "id": "x"} is saved under "J7"; with a blank or non-text jobId it stays "x".
    if (const auto job_id = body.find("jobId"); job_id != body.end()) {
      // The value is moved out first because erasing the member destroys it and invalidates the
      // iterator.
      support::Json replaced = std::move(*job_id);
      body.erase(job_id);
      // Trimming serves only this test; the id keeps its surrounding spaces.
      if (replaced.is_string() && !support::trim_unicode_whitespace(replaced.get_ref<const std::string&>()).empty()) {
        body["id"] = std::move(replaced);
      }
    }
  }
  auto record = with_resource_defaults(std::move(body), "id");
  if (!record) return std::unexpected(std::move(record.error()));
  auto id = string_field(*record, "id");
  if (!id) return std::unexpected(std::move(id.error()));
  // Sending a job again under the same id replaces the stored record, as update_bank does with a
  // bank.
  if (auto stored = state.database.upsert_resource(kind, *id, std::nullopt, *record); !stored) {
    return api_error(500, stored.error());
  }
  return support::Json{{"job", std::move(*record)}};
}

// Every record of the kind, most recently updated first, with asset URLs on the caller's address.
TextResult list_jobs(const ApiState& state, const Headers& headers, std::string_view kind) {
  if (auto caller = authorized_registration(state, headers); !caller) return std::unexpected(caller.error());
  auto records = state.database.stored_resources(kind);
  if (!records) return api_error(500, records.error());
  // The array is called "jobs" for vouchers too.
  return JsonText{*whole_list_answer(**records, "jobs", headers)};
}

}  // namespace

HandlerResult create_cheque_job(const ApiState& state, support::Json body) {
  return create_job(state, std::move(body), cheque_job_type);
}

HandlerResult delete_cheque_job(const ApiState& state, support::Json body) {
  return delete_named_record(state, body, "jobId", cheque_job_type);
}

HandlerResult create_voucher(const ApiState& state, support::Json body) {
  return create_job(state, std::move(body), voucher_type);
}

TextResult list_vouchers(const ApiState& state, const Headers& headers) {
  return list_jobs(state, headers, voucher_type);
}

}  // namespace tolvane::private_server
