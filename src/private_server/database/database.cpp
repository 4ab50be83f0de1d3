// Opens the Private host's store in its private folder and probes its health.
#include "private_server/database/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>

#include "private_server/database/connection.hpp"
#include "private_server/database/migrations.hpp"
#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

constexpr int busy_timeout_ms = 5000;
// How long a request waits for another request's running probe before it takes the waiting
// path; a probe takes a few microseconds unless its thread was preempted.
constexpr auto longest_probe_wait = std::chrono::microseconds(200);

Result<int64_t> probe(SharedConnection& held) {
  sqlite3* connection = held.connection.get();
  auto select_one = cached_statement(held, "SELECT 1");
  if (!select_one) return fail(select_one.error());
  auto row = step_row(connection, select_one->get());
  if (!row) return fail(row.error());
  if (!*row) return fail("Query returned no rows");
  auto version = cached_statement(held, schema_version_sql);
  if (!version) return fail(version.error());
  return read_schema_version(connection, version->get());
}

// A spin-wait hint to the processor.
void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The probe on the probe connection, which has no busy timeout: none when the file is busy
// (the probe then takes the waiting path) or the connection broke.
std::optional<Result<int64_t>> probe_without_waiting(SharedConnection& held) {
  if (held.broken) return std::nullopt;
  try {
    auto version = probe(held);
    if (!version && (sqlite3_errcode(held.connection.get()) & 0xff) == SQLITE_BUSY) return std::nullopt;
    return version;
  } catch (...) {
    held.broken = true;
    return std::nullopt;
  }
}

// The folder and the files below hold every record and the safety-password verifier: only
// the owner may read them, also when an older version left them open to others.
constexpr mode_t private_folder_mode = 0700;
constexpr mode_t private_file_mode = 0600;

Status create_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return fail(support::os_error_text(error.value()));
  if (::mkdir(folder.c_str(), private_folder_mode) != 0 && errno != EEXIST) return fail(support::os_error_text(errno));
  if (::chmod(folder.c_str(), private_folder_mode) != 0) return fail(support::os_error_text(errno));
  return {};
}

// SQLite gives its -wal and -shm files the mode of the database file, so that file is
// created (or tightened) first; journal files left by an earlier run are tightened too.
Status prepare_private_files(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, private_file_mode);
  if (fd < 0) return fail(support::os_error_text(errno));
  const int changed = ::fchmod(fd, private_file_mode);
  const int error_number = errno;
  ::close(fd);
  if (changed != 0) return fail(support::os_error_text(error_number));
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string journal = file.string() + suffix;
    if (::chmod(journal.c_str(), private_file_mode) != 0 && errno != ENOENT) return fail(support::os_error_text(errno));
  }
  return {};
}

Result<OwnedConnection> open_connection(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // No SQLite mutex: the connection lock of Database serialises every statement.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  OwnedConnection connection(raw);
  if (code != SQLITE_OK) return fail(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(code)));
  sqlite3_extended_result_codes(raw, 1);
  if (sqlite3_busy_timeout(raw, busy_timeout_ms) != SQLITE_OK) return fail(sqlite_error(raw));
  auto pragmas = execute_batch(raw, "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA foreign_keys = ON;");
  if (!pragmas) return fail(pragmas.error());
  return connection;
}

}  // namespace

Result<Database> Database::initialize(const std::filesystem::path& data_dir) {
  for (const auto& folder : {data_dir, data_dir / "assets", data_dir / "backups", data_dir / "logs"}) {
    auto created = create_private_folder(folder);
    if (!created) return fail(created.error());
  }
  if (auto files = prepare_private_files(data_dir / database_file_name); !files) return fail(files.error());
  auto connection = open_connection(data_dir / database_file_name);
  if (!connection) return fail(connection.error());
  // On failure the connection closes here, discarding a migration left open.
  auto migrated = migrate(connection->get());
  if (!migrated) return fail(migrated.error());

  auto shared = std::make_shared<SharedConnection>();
  shared->connection = std::move(*connection);
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2((data_dir / database_file_name).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  auto probe = std::make_unique<SharedConnection>();
  probe->connection.reset(raw);
  // Without it the main connection answers every probe.
  if (code == SQLITE_OK) {
    sqlite3_extended_result_codes(raw, 1);
    shared->probe = std::move(probe);
  }
  return Database{std::move(shared)};
}

Result<int64_t> Database::health_check() const {
  return with_connection(shared, [](SharedConnection& held) { return probe(held); });
}

std::optional<Result<int64_t>> Database::try_health_check() const {
  if (!shared || shared->broken || !shared->probe) return std::nullopt;
  ProbeRounds& rounds = shared->probe_rounds;
  uint64_t round = rounds.round.load(std::memory_order_acquire);
  if (round % 2 == 0 && rounds.round.compare_exchange_strong(round, round + 1, std::memory_order_acq_rel)) {
    auto outcome = probe_without_waiting(*shared->probe);
    {
      std::lock_guard guard(rounds.outcome_lock);
      rounds.outcome = outcome;
    }
    rounds.round.store(round + 2, std::memory_order_release);
    return outcome;
  }
  // Another request's probe runs (odd round) or ran since this one arrived (even): its outcome
  // answers this request as well.
  const auto give_up = std::chrono::steady_clock::now() + longest_probe_wait;
  for (unsigned spins = 1; round % 2 == 1; ++spins) {
    pause_briefly();
    round = rounds.round.load(std::memory_order_acquire);
    if (spins % 64 == 0 && std::chrono::steady_clock::now() > give_up) return std::nullopt;
  }
  std::lock_guard guard(rounds.outcome_lock);
  return rounds.outcome;
}

}  // namespace tolvane::private_server
