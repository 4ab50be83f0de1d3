// Prints the Private host store's write and list speed for 10,000 general cheques.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>

#include "private_server/database/database.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace {

using tolvane::private_server::Database;
using tolvane::support::Json;
using Clock = std::chrono::steady_clock;

constexpr int record_count = 10000;
constexpr int list_runs = 7;

// About 1 KB of JSON, shaped like a general cheque with its payment details.
Json general_cheque(int index) {
  const std::string id = "general-cheque-" + std::to_string(index);
  Json details = Json::array();
  for (int line = 0; line < 4; ++line) {
    details.push_back({{"invoiceNumber", "INV-2024-" + std::to_string(index * 3 + line)},
                       {"description", "Maintenance services for building block " + std::to_string(line)},
                       {"amount", "1,250.00"},
                       {"date", "15/03/2024"}});
  }
  return {{"id", id},
          {"chequebookId", "chequebook-" + std::to_string(index % 20)},
          {"chequeNumber", std::to_string(100000 + index)},
          {"payee", "Al Noor Facilities Management L.L.C."},
          {"amount", "3,750.00"},
          {"amountWords", "Three Thousand Seven Hundred Fifty Only"},
          {"date", "15/03/2024"},
          {"memo", "Quarterly maintenance contract payment"},
          {"crossing", "A/C PAYEE ONLY"},
          {"status", "printed"},
          {"bankId", "bank-emirates"},
          {"templateId", "template-standard"},
          {"paymentDetails", details},
          {"createdAt", "2024-03-15T09:30:00.123+00:00"},
          {"updatedAt", "2024-03-15T09:30:00.123+00:00"}};
}

// Bytes the allocator has handed out and not taken back, over every arena.
size_t heap_in_use() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path data_dir = pattern;
  int exit_code = 0;
  {
    auto database = Database::initialize(data_dir);
    if (!database) {
      std::fprintf(stderr, "initialize: %s\n", database.error().c_str());
      return 1;
    }
    std::vector<Json> records;
    records.reserve(record_count);
    for (int index = 0; index < record_count; ++index) records.push_back(general_cheque(index));
    std::printf("record size: %zu bytes of JSON\n", tolvane::support::to_compact_json(records.front()).size());

    const auto write_start = Clock::now();
    for (const auto& record : records) {
      const std::string id = record.at("id");
      const std::string parent = record.at("chequebookId");
      auto written = database->upsert_resource("general-cheque", id, parent, record);
      if (!written) {
        std::fprintf(stderr, "upsert: %s\n", written.error().c_str());
        exit_code = 1;
        break;
      }
    }
    const double write_seconds = seconds_since(write_start);
    std::printf("upsert_resource: %d records in %.3f s = %.0f records/s\n", record_count, write_seconds,
                record_count / write_seconds);

    // The peer: a plain SQLite connection reading the same rows in the same order.
    const auto median_ms = [](std::vector<double> runs) {
      std::sort(runs.begin(), runs.end());
      return runs[runs.size() / 2] * 1000;
    };
    std::vector<double> raw_seconds;
    {
      sqlite3* raw = nullptr;
      sqlite3_open_v2((data_dir / "tolvane-private.sqlite3").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      for (int run = 0; run < list_runs; ++run) {
        const auto start = Clock::now();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT payload_json FROM private_resources WHERE resource_type = 'general-cheque' "
                           "AND deleted_at IS NULL ORDER BY updated_at DESC",
                           -1, &statement, nullptr);
        std::vector<std::string> texts;
        while (sqlite3_step(statement) == SQLITE_ROW) {
          texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        raw_seconds.push_back(seconds_since(start));
        if (texts.size() != static_cast<size_t>(record_count)) exit_code = 1;
      }
      sqlite3_close(raw);
    }
    const double raw_ms = median_ms(raw_seconds);
    std::printf("raw SQLite read of the same rows: median %.2f ms\n", raw_ms);

    // The first list reads the file; later ones are served from the records kept in memory.
    const auto first_start = Clock::now();
    auto first = database->stored_resources("general-cheque");
    std::printf("first list (reads and checks every row): %.2f ms\n", seconds_since(first_start) * 1000);
    if (!first || (*first)->records.size() != static_cast<size_t>(record_count)) exit_code = 1;

    // The first parsed list parses every record once and keeps the payloads with the records.
    const size_t heap_before = heap_in_use();
    const auto first_parsed_start = Clock::now();
    if (auto parsed = database->list_resources("general-cheque");
        !parsed || parsed->size() != static_cast<size_t>(record_count)) {
      exit_code = 1;
    }
    const double first_parsed_ms = seconds_since(first_parsed_start) * 1000;
    const double kept_mb = (static_cast<double>(heap_in_use()) - static_cast<double>(heap_before)) / (1 << 20);
    std::printf("first list_resources (parses every record, keeps the payloads): %.2f ms; kept payloads: %.1f MB "
                "= %.1f KB per record\n",
                first_parsed_ms, kept_mb, kept_mb * 1024 / record_count);

    std::vector<double> stored_seconds;
    std::vector<double> parsed_seconds;
    for (int run = 0; run < list_runs && exit_code == 0; ++run) {
      auto start = Clock::now();
      auto stored = database->stored_resources("general-cheque");
      stored_seconds.push_back(seconds_since(start));
      start = Clock::now();
      auto listed = database->list_resources("general-cheque");
      parsed_seconds.push_back(seconds_since(start));
      if (!stored || !listed || listed->size() != static_cast<size_t>(record_count)) {
        std::fprintf(stderr, "list failed\n");
        exit_code = 1;
      }
    }
    // A write makes a new list: the written record is parsed, the others' payloads are shared.
    std::vector<double> after_write_seconds;
    for (int run = 0; run < list_runs && exit_code == 0; ++run) {
      const Json& record = records[static_cast<size_t>(run)];
      if (!database->upsert_resource("general-cheque", record.at("id").get<std::string>(),
                                     record.at("chequebookId").get<std::string>(), record)) {
        exit_code = 1;
      }
      const auto start = Clock::now();
      auto listed = database->list_resources("general-cheque");
      after_write_seconds.push_back(seconds_since(start));
      if (!listed || listed->size() != static_cast<size_t>(record_count)) exit_code = 1;
    }
    if (exit_code == 0) {
      std::printf("list_resources right after a write of one record: median %.3f ms\n",
                  median_ms(after_write_seconds));
      const double stored_ms = median_ms(stored_seconds);
      const double parsed_ms = median_ms(parsed_seconds);
      std::printf("list of %d records as stored texts: median %.3f ms = %.3f x the raw read (target under 20 ms)\n",
                  record_count, stored_ms, stored_ms / raw_ms);
      std::printf("list_resources of %d records as parsed JSON values (kept): median %.3f ms = %.3f x the raw read "
                  "(target under 20 ms)\n",
                  record_count, parsed_ms, parsed_ms / raw_ms);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  return exit_code;
}
