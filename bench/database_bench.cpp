// Prints the Private host store's write and list speed for 10,000 general cheques.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

    std::vector<double> list_seconds;
    for (int run = 0; run < list_runs && exit_code == 0; ++run) {
      const auto list_start = Clock::now();
      auto listed = database->list_resources("general-cheque");
      list_seconds.push_back(seconds_since(list_start));
      if (!listed || listed->size() != static_cast<size_t>(record_count)) {
        std::fprintf(stderr, "list: %s\n", listed ? "wrong record count" : listed.error().c_str());
        exit_code = 1;
      }
    }
    if (exit_code == 0) {
      // The share of a list spent turning stored texts back into JSON values.
      std::vector<std::string> texts;
      for (const auto& record : records) texts.push_back(tolvane::support::to_compact_json(record));
      const auto parse_start = Clock::now();
      for (const auto& text : texts) (void)tolvane::support::parse_json(text);
      std::printf("parse_json of the same %d texts alone: %.2f ms\n", record_count, seconds_since(parse_start) * 1000);

      std::sort(list_seconds.begin(), list_seconds.end());
      const double median = list_seconds[list_seconds.size() / 2];
      std::printf("list_resources of %d records: median %.2f ms, best %.2f ms, worst %.2f ms (target under 20 ms)\n",
                  record_count, median * 1000, list_seconds.front() * 1000, list_seconds.back() * 1000);
      std::printf("list_resources: %.0f records/s\n", record_count / median);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  return exit_code;
}
