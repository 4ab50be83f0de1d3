#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// Writers on a connection the caller already holds under the lock, so cascades and
// the host set-up can group them in one transaction.

// Inserts the record, or replaces it keeping created_at, raising revision, resetting
// sync_state and clearing deleted_at. The parent is replaced in every case.
Status upsert_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id,
                            std::optional<std::string_view> parent_id, const support::Json& payload, int64_t now);

Status delete_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id);

}  // namespace tolvane::private_server
