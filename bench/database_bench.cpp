// The Private host's kept lists of general cheques, each figure against its like peer measured
// in the same run: the first filtered page after start against a plain SQLite read of the same
// rows (in list order, without an order, and ordered plus one parse of each row), a page right
// after a write against the same page without one, and the memory the lists keep against the
// bytes stored.
// Usage: database_bench [record count, default 10000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>

#include "private_server/api/general_cheque_list.hpp"
#include "private_server/database/database.hpp"
#include "support/json.hpp"

namespace {

using namespace tolvane::private_server;
using tolvane::support::Json;
using Clock = std::chrono::steady_clock;

constexpr int runs = 7;
const char* const device = "bench-host";

// About 1 KB of JSON, shaped like a general cheque with its payment details.
Json general_cheque(int index) {
  static const char* payees[] = {"Al Noor Facilities Management L.L.C.", "Harbour Tower Owners",
                                 "\xc3\x89lodie Marchand", "Gulf Supplies"};
  static const char* statuses[] = {"Issued", "Received", "Delivered", "Honored"};
  Json details = Json::array();
  for (int line = 0; line < 3; ++line) {
    details.push_back({{"id", "d" + std::to_string(index) + "-" + std::to_string(line)},
                       {"docNo", "INV-" + std::to_string(index * 3 + line)},
                       {"refNo", "R-" + std::to_string(line)},
                       {"date", "15/03/2026"},
                       {"description", "Maintenance services for building block " + std::to_string(line)},
                       {"amount", "1,250.00"}});
  }
  const std::string day = (index % 28 < 9 ? "0" : "") + std::to_string(1 + index % 28);
  return {{"id", "general-cheque-" + std::to_string(index)},
          {"chequebookId", "chequebook-" + std::to_string(index % 20)},
          {"chequeNumber", 100000 + index},
          {"voucherNo", std::to_string(5000 + index)},
          {"payee", payees[index % 4]},
          {"payeeName", payees[index % 4]},
          {"amount", "3,750.00"},
          {"memo", "Quarterly maintenance contract payment"},
          {"crossing", "A/C Payee"},
          {"status", statuses[index % 4]},
          {"issueDate", day + "/03/2026"},
          {"chequeDate", day + "/04/2026"},
          {"bank", {{"id", "bank-" + std::to_string(index % 7)}, {"name", "Bank " + std::to_string(index % 7)}}},
          {"template", {{"id", "t-1"}, {"name", "Standard leaf"}}},
          {"paymentDetails", details},
          {"createdAt", "2026-03-15T09:30:00." + std::to_string(100 + index % 900) + "+00:00"},
          {"updatedAt", "2026-03-15T09:30:00.123+00:00"}};
}

// A rotating mix of the directory's filtered pages.
const std::vector<QueryPairs> page_queries = {
    {{"search", "noor"}, {"status", "issued"}, {"issueDateFrom", "01/03/2026"}, {"page", "3"}, {"pageSize", "20"}},
    {{"chequebookId", "chequebook-7"}, {"page", "2"}},
    {{"search", "inv-77"}},
    {{"payee", "harbour"}, {"chequeDateFrom", "2026-04-10"}, {"chequeDateTo", "2026-04-20"}},
    {{"voucherNo", "59"}, {"pageSize", "50"}},
};

// Bytes the allocator has handed out and not taken back, over every arena, less what SQLite
// holds (its page cache fills as the rows are read; it is not the lists' memory).
double heap_in_use() {
  const auto info = mallinfo2();
  sqlite3_int64 sqlite_bytes = 0;
  sqlite3_int64 highest = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqlite_bytes, &highest, 0);
  return static_cast<double>(info.uordblks + info.hblkhd) - static_cast<double>(sqlite_bytes);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The bytes of every stored general-cheque payload.
size_t stored_payload_bytes(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT SUM(LENGTH(payload_json)) FROM private_resources "
                     "WHERE resource_type = 'general-cheque' AND deleted_at IS NULL",
                     -1, &statement, nullptr);
  size_t bytes = 0;
  if (sqlite3_step(statement) == SQLITE_ROW) bytes = static_cast<size_t>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(raw);
  return bytes;
}

bool page(const ApiState& state, const QueryPairs& pairs) {
  Headers headers;
  headers.fields = {{"X-Device-Id", device}, {"Host", "127.0.0.1:3584"}};
  auto answer = list_general_cheques(state, headers, decode_general_cheque_query(pairs).value());
  if (!answer) std::fprintf(stderr, "page: %s\n", answer.error().body.dump().c_str());
  return answer.has_value();
}

// The peers: a plain SQLite connection reading the same rows in list order (SQLite sorts
// them), the same rows as SQLite gives them without an order (the cheapest read of them), and
// the ordered read parsing each row once.
enum class RawRead { ordered, unordered, ordered_and_parsed };

double raw_read_ms(const std::filesystem::path& file, RawRead read) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const std::string sql =
      "SELECT rowid, id, parent_id, updated_at, payload_json FROM private_resources "
      "WHERE resource_type = 'general-cheque' AND deleted_at IS NULL" +
      std::string(read == RawRead::unordered ? "" : " ORDER BY updated_at DESC, rowid");
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr);
    std::vector<std::string> texts;
    std::vector<Json> values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 4)),
                         static_cast<size_t>(sqlite3_column_bytes(statement, 4)));
      if (read == RawRead::ordered_and_parsed) values.push_back(Json::parse(texts.back()));
    }
    sqlite3_finalize(statement);
    times.push_back(ms_since(start));
  }
  sqlite3_close(raw);
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  const int record_count = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
  if (record_count <= 0 || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "usage: database_bench [record count]\n");
    return 1;
  }
  const std::filesystem::path data_dir = pattern;
  const std::filesystem::path file = data_dir / database_file_name;
  int exit_code = 0;
  {
    auto seeded = Database::initialize(data_dir);
    if (!seeded || !seeded->save_workspace_profile({{"deviceId", device}, {"deploymentMode", "private"}})) {
      std::fprintf(stderr, "could not set up the store\n");
      return 1;
    }
    const auto write_start = Clock::now();
    for (int index = 0; index < record_count && exit_code == 0; ++index) {
      const Json record = general_cheque(index);
      if (!seeded->upsert_resource("general-cheque", record.at("id").get<std::string>(),
                                   record.at("chequebookId").get<std::string>(), record)) {
        exit_code = 1;
      }
    }
    std::printf("%d general cheques of %zu bytes each written in %.0f ms\n", record_count,
                tolvane::support::to_compact_json(general_cheque(0)).size(), ms_since(write_start));
  }
  const size_t stored_bytes = stored_payload_bytes(file);
  const double raw_ms = raw_read_ms(file, RawRead::ordered);
  const double unordered_ms = raw_read_ms(file, RawRead::unordered);
  const double raw_parse_ms = raw_read_ms(file, RawRead::ordered_and_parsed);

  // The first filtered page after start, each on a newly opened store.
  std::vector<double> first_page;
  double kept_bytes = 0;
  for (int run = 0; run < runs && exit_code == 0; ++run) {
    auto database = Database::initialize(data_dir);
    if (!database) return 1;
    // What the open store holds before its first list is not the lists' memory.
    malloc_trim(0);
    const double heap_before = heap_in_use();
    const ApiState state{*database, data_dir / "assets", Clock::now()};
    const auto start = Clock::now();
    if (!page(state, page_queries[0])) exit_code = 1;
    first_page.push_back(ms_since(start));
    kept_bytes = heap_in_use() - heap_before;
  }
  const double first_ms = median(first_page);
  std::printf("first filtered page after start: median %.1f ms = %.2f x the raw SQLite read of the same rows in list "
              "order (%.1f ms; target <= 3 x and < 150 ms at 10,000) = %.2f x that read without an order (%.1f ms) "
              "= %.2f x the ordered read parsing each row once on one thread (%.1f ms)\n",
              first_ms, first_ms / raw_ms, raw_ms, first_ms / unordered_ms, unordered_ms, first_ms / raw_parse_ms,
              raw_parse_ms);
  std::printf("memory the lists keep after it: %.1f MB = %.2f x the %.1f MB stored (target <= 2 x)\n", kept_bytes / (1 << 20),
              kept_bytes / static_cast<double>(stored_bytes), static_cast<double>(stored_bytes) / (1 << 20));

  // Steady pages, and the same pages each right after one write.
  const double heap_before_lists = heap_in_use();
  auto database = Database::initialize(data_dir);
  if (!database) return 1;
  const ApiState state{*database, data_dir / "assets", Clock::now()};
  if (!page(state, page_queries[0])) exit_code = 1;
  std::vector<double> steady;
  std::vector<double> after_write;
  for (int run = 0; run < runs * 5 && exit_code == 0; ++run) {
    const QueryPairs& pairs = page_queries[static_cast<size_t>(run) % page_queries.size()];
    auto start = Clock::now();
    if (!page(state, pairs)) exit_code = 1;
    steady.push_back(ms_since(start));
    // Alternately a new cheque and an update that moves one to the head of the store's order.
    const Json record = general_cheque(run % 2 ? run * 97 % record_count : record_count + run);
    if (!database->upsert_resource("general-cheque", record.at("id").get<std::string>(),
                                   record.at("chequebookId").get<std::string>(), record)) {
      exit_code = 1;
    }
    start = Clock::now();
    if (!page(state, pairs)) exit_code = 1;
    after_write.push_back(ms_since(start));
  }
  if (exit_code == 0) {
    const double steady_ms = median(steady);
    const double written_ms = median(after_write);
    std::printf("filtered page (rotating mix of %zu): median %.2f ms; right after a write: median %.2f ms = "
                "%+.2f ms (target < 5 ms at 10,000, < 20 ms at 100,000)\n",
                page_queries.size(), steady_ms, written_ms, written_ms - steady_ms);
    const double kept_after_writes = heap_in_use() - heap_before_lists;
    const auto stored_after_writes = static_cast<double>(stored_payload_bytes(file));
    std::printf("memory the lists keep after those %d writes: %.1f MB = %.2f x the %.1f MB stored (target <= 2 x)\n",
                runs * 5, kept_after_writes / (1 << 20), kept_after_writes / stored_after_writes,
                stored_after_writes / (1 << 20));
  }
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  return exit_code;
}
