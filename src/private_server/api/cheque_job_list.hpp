#pragma once

#include <string>

#include "private_server/api/paged_lists.hpp"
#include "private_server/api/handler.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The query of GET /api/app/cheque-jobs; every member optional, texts as decoded (absent:
// empty).
struct ChequeJobQuery {
  PageQuery paging;
  std::string search;
  std::string bank_id;
  std::string created_date_from;
  std::string created_date_to;
};
Result<ChequeJobQuery> decode_cheque_job_query(const QueryPairs& pairs);

// GET /api/app/cheque-jobs: one page of the saved jobs, newest first, filtered by bank,
// search and creation date, with the bank choices of every saved job.
TextResult list_cheque_jobs(const ApiState& state, const Headers& headers, ChequeJobQuery query);

}  // namespace tolvane::private_server
