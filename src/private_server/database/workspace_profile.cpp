// Reads and writes the workspace profile and applies host set-up in one transaction.
#include <string>

#include "private_server/database/connection.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/resource_writes.hpp"
#include "support/time.hpp"

namespace tolvane::private_server {

namespace {

// Writes the single profile row; a later save keeps the first created_at.
Status save_workspace_profile_with(sqlite3* connection, std::string_view profile_text, int64_t now) {
  // The id is fixed at 1, so a second save always meets the conflict and updates that row. The one
  // time fills both columns on the first save; later only updated_at takes it.
  auto statement = prepare(connection,
                           "INSERT INTO host_profile (id, profile_json, created_at, updated_at) VALUES (1, ?1, ?2, ?2) "
                           "ON CONFLICT(id) DO UPDATE SET profile_json = excluded.profile_json, "
                           "updated_at = excluded.updated_at");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  for (auto bound : {bind_text(connection, raw, 1, profile_text), bind_int64(connection, raw, 2, now)}) {
    if (!bound) return bound;
  }
  return step_done(connection, raw);
}

}  // namespace

Result<std::optional<support::Json>> Database::load_workspace_profile() const {
  // Three outcomes leave this block: a failure, an empty optional when no profile has been saved,
  // or the text. Parsing waits until the connection is no longer in use.
  auto stored = with_connection(shared, [](SharedConnection& held) -> Result<std::optional<std::string>> {
    auto statement = cached_statement(held, "SELECT profile_json FROM host_profile WHERE id = 1");
    if (!statement) return fail(statement.error());
    auto row = step_row(held.connection.get(), statement->get());
    if (!row) return fail(row.error());
    if (!*row) return std::optional<std::string>();
    auto text = text_column(statement->get(), 0);
    if (!text) return fail(text.error());
    return std::optional<std::string>(std::move(*text));
  });
  if (!stored) return fail(stored.error());
  if (!*stored) return std::optional<support::Json>();
  auto profile = support::parse_json(**stored);
  if (!profile) return fail(profile.error());
  return std::optional<support::Json>(std::move(*profile));
}

Status Database::save_workspace_profile(const support::Json& profile) const {
  const std::string profile_text = support::to_compact_json(profile);
  // Takes the bare connection, as host_profile is not among the records the views hold and no view
  // goes stale.
  return with_connection(shared, [&](sqlite3* connection) {
    return save_workspace_profile_with(connection, profile_text, support::now_epoch_millis());
  });
}

Status Database::apply_host_setup(const support::Json& profile, const std::vector<ResourceWrite>& writes) const {
  const std::string profile_text = support::to_compact_json(profile);
  // The kinds are checked before the transaction begins, so one unknown kind among many writes
  // leaves the file untouched. upsert_resource_with relies on this, as it checks none itself.
  for (const auto& write : writes) {
    if (auto known = check_resource_type(write.resource_type); !known) return known;
  }
  return with_connection(shared, [&](SharedConnection& held) {
    sqlite3* connection = held.connection.get();
    // upsert_resource_with writes to the file only, so views left in place would miss these rows.
    held.views.clear();  // read again after the transaction, whatever its outcome
    return in_transaction(connection, [&]() -> Status {
      // One time for every row, so the profile and its catalog read as one change.
      const int64_t now = support::now_epoch_millis();
      if (auto saved = save_workspace_profile_with(connection, profile_text, now); !saved) return saved;
      for (const auto& write : writes) {
        // Only a view of the parent id, not a copy; it stays valid because `writes` outlives the
        // call.
        const auto parent = write.parent_id ? std::optional<std::string_view>(*write.parent_id) : std::nullopt;
        // Writes run in the order given. If two name the same kind and id, the second updates the
        // first's row, so its payload stays and the revision rises once more.
        auto written = upsert_resource_with(connection, write.resource_type, write.id, parent, write.payload, now);
        // Returning here skips the remaining writes and gives in_transaction the failure.
        if (!written) return written;
      }
      return {};
    });
  });
}

}  // namespace tolvane::private_server
