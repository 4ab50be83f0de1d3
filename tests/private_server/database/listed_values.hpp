#pragma once

#include <vector>

#include "private_server/database/database.hpp"

namespace tolvane::testing {

// The payloads of a list copied into plain values, to compare and print.
inline std::vector<support::Json> listed_values(const std::vector<private_server::SharedJson>& listed) {
  std::vector<support::Json> values;
  for (const auto& payload : listed) values.push_back(*payload);
  return values;
}

}  // namespace tolvane::testing
