#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "private_server/banks/banks_host.hpp"

namespace tolvane::testing {

inline constexpr const char* jobs_path = "/api/app/cheque-jobs";
inline constexpr const char* vouchers_path = "/api/app/payment-vouchers";

// The store orders records by an update time in milliseconds; this keeps that order unambiguous.
inline void next_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

// The set-up host of the bank tests, with shorthands for saving and listing jobs.
struct JobsHost : BanksHost {
  // POSTs the body to `path` as the host computer; the stored record of the answer.
  support::Json save(std::string_view path, const support::Json& body) {
    const auto answer = send_json("POST", path, body);
    EXPECT_EQ(answer.status, 200) << body << ": " << answer.body;
    return json_of(answer).value("job", support::Json());
  }
  support::Json save_job(const support::Json& body) { return save(jobs_path, body); }

  // The whole answer of GET /api/app/cheque-jobs with the query (written as sent, "?..." or empty).
  support::Json list(std::string_view query = "") { return ok(get(std::string(jobs_path) + std::string(query))); }
};

}  // namespace tolvane::testing
