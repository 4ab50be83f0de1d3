#pragma once

#include <string>

#include "private_server/api/paged_lists.hpp"
#include "private_server/api/handler.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The query of GET /api/app/general-cheques; every member optional, texts as decoded
// (absent: empty).
struct GeneralChequeQuery {
  PageQuery paging;
  std::string search;
  std::string payee;
  std::string status;
  std::string voucher_no;
  std::string chequebook_id;
  std::string issue_date_from;
  std::string issue_date_to;
  std::string cheque_date_from;
  std::string cheque_date_to;
};
Result<GeneralChequeQuery> decode_general_cheque_query(const QueryPairs& pairs);

// GET /api/app/general-cheques: one page of the general cheques of every chequebook, newest
// first, filtered by chequebook, search, payee, status, voucher number and both dates.
TextResult list_general_cheques(const ApiState& state, const Headers& headers, GeneralChequeQuery query);

}  // namespace tolvane::private_server
