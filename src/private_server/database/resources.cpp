#include <algorithm>
#include <array>
#include <thread>
#include <string>

#include "private_server/database/connection.hpp"
#include "private_server/database/database.hpp"
#include "private_server/database/resource_writes.hpp"
#include "support/time.hpp"

namespace tolvane::private_server {

namespace {

constexpr std::array<std::string_view, 11> resource_types = {
    "bank",       "template",       "template-override", "payee",          "cheque-job",   "payment-voucher",
    "chequebook", "general-cheque", "workstation",       "asset-metadata", "catalog-asset",
};

Status parse_range(const std::vector<std::string>& texts, std::vector<support::Json>& payloads, size_t begin,
                   size_t end) {
  for (size_t i = begin; i < end; ++i) {
    auto payload = support::parse_json(texts[i]);
    if (!payload) return fail(payload.error());
    payloads[i] = std::move(*payload);
  }
  return {};
}

// Statement texts collected under the lock; parsing waits until the lock is released.
// Parsing dominates a long list, so long lists are parsed on several threads.
Result<std::vector<support::Json>> parse_payloads(const std::vector<std::string>& texts) {
  constexpr size_t texts_per_thread = 1024;
  const size_t threads = std::min<size_t>({8, std::max(1u, std::thread::hardware_concurrency()),
                                           (texts.size() + texts_per_thread - 1) / texts_per_thread});
  std::vector<support::Json> payloads(texts.size());
  if (threads <= 1) {
    if (auto parsed = parse_range(texts, payloads, 0, texts.size()); !parsed) return fail(parsed.error());
    return payloads;
  }
  std::vector<Status> outcomes(threads);
  {
    std::vector<std::jthread> workers;
    const size_t chunk = (texts.size() + threads - 1) / threads;
    for (size_t t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        outcomes[t] = parse_range(texts, payloads, t * chunk, std::min(texts.size(), (t + 1) * chunk));
      });
    }
  }
  for (const auto& outcome : outcomes) {
    if (!outcome) return fail(outcome.error());
  }
  return payloads;
}

}  // namespace

Status check_resource_type(std::string_view resource_type) {
  for (auto known : resource_types) {
    if (known == resource_type) return {};
  }
  return fail("Unknown private resource type: " + std::string(resource_type));
}

Status upsert_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id,
                            std::optional<std::string_view> parent_id, const support::Json& payload, int64_t now) {
  const std::string payload_text = support::to_compact_json(payload);
  auto statement = prepare(connection,
                           "INSERT INTO private_resources (resource_type, id, parent_id, payload_json, created_at, "
                           "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5) "
                           "ON CONFLICT(resource_type, id) DO UPDATE SET parent_id = excluded.parent_id, "
                           "payload_json = excluded.payload_json, updated_at = excluded.updated_at, "
                           "deleted_at = NULL, revision = private_resources.revision + 1, sync_state = 'pending'");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id),
                     bind_optional_text(connection, raw, 3, parent_id), bind_text(connection, raw, 4, payload_text),
                     bind_int64(connection, raw, 5, now)}) {
    if (!bound) return bound;
  }
  return step_done(connection, raw);
}

Status delete_resource_with(sqlite3* connection, std::string_view resource_type, std::string_view id) {
  auto statement = prepare(connection, "DELETE FROM private_resources WHERE resource_type = ?1 AND id = ?2");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id)}) {
    if (!bound) return bound;
  }
  return step_done(connection, raw);
}

Result<std::optional<support::Json>> Database::get_resource(std::string_view resource_type,
                                                            std::string_view id) const {
  if (auto known = check_resource_type(resource_type); !known) return fail(known.error());
  auto stored = with_connection(shared, [&](sqlite3* connection) -> Result<std::optional<std::string>> {
    auto statement = prepare(connection,
                             "SELECT payload_json FROM private_resources "
                             "WHERE resource_type = ?1 AND id = ?2 AND deleted_at IS NULL");
    if (!statement) return fail(statement.error());
    sqlite3_stmt* raw = statement->get();
    for (auto bound : {bind_text(connection, raw, 1, resource_type), bind_text(connection, raw, 2, id)}) {
      if (!bound) return fail(bound.error());
    }
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    if (!*row) return std::optional<std::string>();
    auto text = text_column(raw, 0);
    if (!text) return fail(text.error());
    return std::optional<std::string>(std::move(*text));
  });
  if (!stored) return fail(stored.error());
  if (!*stored) return std::optional<support::Json>();
  auto payload = support::parse_json(**stored);
  if (!payload) return fail(payload.error());
  return std::optional<support::Json>(std::move(*payload));
}

Result<std::vector<support::Json>> Database::list_resources(std::string_view resource_type,
                                                            std::optional<std::string_view> parent_id) const {
  if (auto known = check_resource_type(resource_type); !known) return fail(known.error());
  auto texts = with_connection(shared, [&](sqlite3* connection) -> Result<std::vector<std::string>> {
    auto statement = prepare(connection, parent_id ? "SELECT payload_json FROM private_resources "
                                                     "WHERE resource_type = ?1 AND parent_id = ?2 "
                                                     "AND deleted_at IS NULL ORDER BY updated_at DESC"
                                                   : "SELECT payload_json FROM private_resources "
                                                     "WHERE resource_type = ?1 AND deleted_at IS NULL "
                                                     "ORDER BY updated_at DESC");
    if (!statement) return fail(statement.error());
    sqlite3_stmt* raw = statement->get();
    if (auto bound = bind_text(connection, raw, 1, resource_type); !bound) return fail(bound.error());
    if (parent_id) {
      if (auto bound = bind_text(connection, raw, 2, *parent_id); !bound) return fail(bound.error());
    }
    std::vector<std::string> collected;
    while (true) {
      auto row = step_row(connection, raw);
      if (!row) return fail(row.error());
      if (!*row) return collected;
      auto text = text_column(raw, 0);
      if (!text) return fail(text.error());
      collected.push_back(std::move(*text));
    }
  });
  if (!texts) return fail(texts.error());
  return parse_payloads(*texts);
}

Status Database::upsert_resource(std::string_view resource_type, std::string_view id,
                                 std::optional<std::string_view> parent_id, const support::Json& payload) const {
  if (auto known = check_resource_type(resource_type); !known) return known;
  return with_connection(shared, [&](sqlite3* connection) {
    return upsert_resource_with(connection, resource_type, id, parent_id, payload, support::now_epoch_millis());
  });
}

Status Database::delete_resource(std::string_view resource_type, std::string_view id) const {
  if (auto known = check_resource_type(resource_type); !known) return known;
  return with_connection(shared,
                         [&](sqlite3* connection) { return delete_resource_with(connection, resource_type, id); });
}

namespace {

// Every template of the bank, soft-deleted ones included.
Result<std::vector<std::string>> template_ids_of_bank(sqlite3* connection, std::string_view bank_id) {
  auto statement = prepare(connection,
                           "SELECT id FROM private_resources WHERE resource_type = 'template' AND parent_id = ?1");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* raw = statement->get();
  if (auto bound = bind_text(connection, raw, 1, bank_id); !bound) return fail(bound.error());
  std::vector<std::string> ids;
  while (true) {
    auto row = step_row(connection, raw);
    if (!row) return fail(row.error());
    if (!*row) return ids;
    auto id = text_column(raw, 0);
    if (!id) return fail(id.error());
    ids.push_back(std::move(*id));
  }
}

Status delete_template_with(sqlite3* connection, std::string_view template_id) {
  if (auto deleted = delete_resource_with(connection, "template", template_id); !deleted) return deleted;
  return delete_resource_with(connection, "template-override", template_id);
}

}  // namespace

Status Database::delete_bank_cascade(std::string_view bank_id) const {
  return with_connection(shared, [&](sqlite3* connection) {
    return in_transaction(connection, [&]() -> Status {
      auto template_ids = template_ids_of_bank(connection, bank_id);
      if (!template_ids) return fail(template_ids.error());
      for (const auto& template_id : *template_ids) {
        if (auto deleted = delete_template_with(connection, template_id); !deleted) return deleted;
      }
      return delete_resource_with(connection, "bank", bank_id);
    });
  });
}

Status Database::delete_template_cascade(std::string_view template_id) const {
  return with_connection(shared, [&](sqlite3* connection) {
    return in_transaction(connection, [&] { return delete_template_with(connection, template_id); });
  });
}

}  // namespace tolvane::private_server
