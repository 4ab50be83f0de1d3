// The self-update facility: checks, downloads, verifies and installs a newer release.
#include "shell/update/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/update/minisign.hpp"
#include "support/text.hpp"

namespace tolvane::shell::update {

namespace {

using support::OrderedJson;

// Finds a newer release and replaces the installed program with it, in two calls linked by a
// handle. check_for_update asks the endpoints, stores a newer release in the shared state's
// pending map and returns an offer carrying its handle. download_and_install looks that handle up,
// downloads to a temporary file, verifies its signature and renames it over the executable. The
// state's mutex guards the map, the handle counter and the installing flag, and is not held during
// network or file work.
constexpr size_t max_release_record_bytes = 1 << 20;
constexpr uint64_t progress_step_bytes = 64 * 1024;

Status refuse_development_key(const UpdaterConfig& config) {
  if (config.refuse_development_key && config.pubkey == config.development_pubkey)
    return fail("This build carries the development update key; only release builds install updates.");
  return {};
}

// There are three outcomes: an error if the endpoint is unusable, an empty optional for status 204
// (no update), or the release, which may still be no newer than this build.
Result<std::optional<Release>> ask_endpoint(const UpdaterConfig& config, const std::string& endpoint) {
  const std::string url = expand_endpoint(endpoint, config.names);
  auto answer = fetch_text(url, config.fetch, max_release_record_bytes);
  if (!answer) return fail("Unable to reach the update service: " + answer.error());
  if (answer->status == 204) return std::optional<Release>();
  if (answer->status < 200 || answer->status >= 300)
    return fail("The update service answered status " + std::to_string(answer->status) + ".");
  auto record = support::parse_json(answer->body);
  if (!record) return fail("The update service sent an unreadable release record: " + record.error());
  auto release = read_release(*record, config.names);
  if (!release) return fail("The update service sent an unusable release record: " + release.error());
  return std::optional<Release>(std::move(*release));
}

OrderedJson offer_json(uint32_t handle, const Release& release, const std::string& current_version) {
  OrderedJson offer;
  offer["rid"] = handle;
  offer["currentVersion"] = current_version;
  offer["version"] = release.version;
  offer["date"] = release.pub_date ? OrderedJson(*release.pub_date) : OrderedJson(nullptr);
  offer["body"] = release.notes ? OrderedJson(*release.notes) : OrderedJson(nullptr);
  // Passing through text converts the record to the ordered JSON type used for the offer.
  offer["rawJson"] = OrderedJson::parse(release.raw.dump());
  return offer;
}

// A file in the executable's own folder, so the final rename never crosses file systems.
struct TemporaryFile {
  std::filesystem::path path;
  int fd = -1;
  bool keep = false;
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

Status make_temporary_file(const std::filesystem::path& folder, TemporaryFile& file) {
  std::string pattern = (folder / ".tolvane-update-XXXXXX").string();
  // mkostemp writes the chosen name into `pattern`, so the path is taken afterwards. On failure
  // the path stays empty and the destructor has nothing to remove.
  file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd < 0) return fail("Unable to create the update file: " + support::os_error_text(errno));
  file.path = pattern;
  return {};
}

bool write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    // A write may take only part of the data, so the loop advances by what was accepted. An
    // interrupted call is repeated.
    const ssize_t wrote = ::write(fd, data, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

Status download_to(const UpdaterConfig& config, const Release& release, TemporaryFile& file,
                   const UpdateEventSink& emit) {
  uint64_t received = 0;
  uint64_t unreported = 0;
  int write_error = 0;
  bool too_large = false;
  DownloadSink sink;
  sink.on_start = [&](std::optional<uint64_t> length) {
    // Starts as an object so that an unknown length gives an empty `data` rather than null.
    OrderedJson data = OrderedJson::object();
    if (length) data["contentLength"] = *length;
    emit(OrderedJson{{"event", "Started"}, {"data", data}});
  };
  sink.on_data = [&](const char* bytes, size_t length) {
    // Counts the bytes that really arrive, so the limit holds even when no length was announced.
    if (received + length > config.max_download_bytes) {
      too_large = true;
      return false;
    }
    if (!write_all(file.fd, bytes, length)) {
      // A write of zero bytes also counts as failure and may leave errno at 0; EIO then keeps the
      // value non-zero for the test after the transfer.
      write_error = errno ? errno : EIO;
      return false;
    }
    received += length;
    unreported += length;
    if (unreported >= progress_step_bytes) {  // one event per 64 KiB keeps the page responsive
      emit(OrderedJson{{"event", "Progress"}, {"data", {{"chunkLength", unreported}}}});
      unreported = 0;
    }
    return true;
  };
  auto status = fetch_stream(release.url, config.fetch, sink);
  // The sink's own reasons come first, because fetch_stream reports either of them only as a
  // stopped download.
  if (too_large) return fail("The update download is larger than allowed.");
  if (write_error) return fail("Unable to write the update file: " + support::os_error_text(write_error));
  if (!status) return fail("The update download failed: " + status.error());
  if (*status < 200 || *status >= 300)
    return fail("The update download failed: the server answered status " + std::to_string(*status) + ".");
  // Reports the rest, so the chunk lengths add up to the whole file. With 100000 bytes in pieces
  // of 16384, one event carries 65536 and this one 34464.
  if (unreported > 0) emit(OrderedJson{{"event", "Progress"}, {"data", {{"chunkLength", unreported}}}});
  emit(OrderedJson{{"event", "Finished"}});
  if (::fsync(file.fd) != 0) return fail("Unable to write the update file: " + support::os_error_text(errno));
  return {};
}

Status put_in_place(const std::filesystem::path& installed, TemporaryFile& file) {
  // mkostemp creates the file readable and writable by its owner only, so it needs the execute
  // bits before it becomes the program.
  if (::fchmod(file.fd, 0755) != 0 || ::fsync(file.fd) != 0)
    return fail("Unable to prepare the update file: " + support::os_error_text(errno));
  // A rename within one file system replaces the target in one step: the path names either the old
  // program or the complete new one.
  if (::rename(file.path.c_str(), installed.c_str()) != 0)
    return fail("Unable to replace the installed program: " + support::os_error_text(errno));
  // The temporary name is gone now, so the destructor should only close the descriptor.
  file.keep = true;
  // The rename is durable only once the folder itself is flushed.
  const int folder = ::open(installed.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace

Result<std::optional<OrderedJson>> check_for_update(UpdaterState& state) {
  const UpdaterConfig& config = state.config;
  if (auto allowed = refuse_development_key(config); !allowed) return fail(allowed.error());
  if (config.endpoints.empty()) return fail("No update service is configured.");
  auto current = support::parse_semantic_version(config.names.current_version);
  if (!current) return fail(current.error());

  std::string last_error;
  for (const auto& endpoint : config.endpoints) {
    auto release = ask_endpoint(config, endpoint);
    // Only a failing endpoint passes the turn to the next. If all fail, the caller sees the last
    // error.
    if (!release) {
      last_error = release.error();
      continue;
    }
    // A usable answer ends the search even without an update: with 1.4.0 running, an endpoint
    // offering 1.4.0 compares as 0 and later endpoints are not asked.
    if (!*release || support::compare_versions((*release)->semantic, *current) <= 0)
      return std::optional<OrderedJson>();
    std::lock_guard lock(state.mutex);
    const uint32_t handle = state.next_handle++;
    auto offer = offer_json(handle, **release, config.names.current_version);
    state.pending.emplace(handle, std::move(**release));
    return std::optional<OrderedJson>(std::move(offer));
  }
  return fail(last_error);
}

Status download_and_install(UpdaterState& state, uint32_t handle, const UpdateEventSink& emit) {
  const UpdaterConfig& config = state.config;
  if (auto allowed = refuse_development_key(config); !allowed) return allowed;
  Release release;
  {
    std::lock_guard lock(state.mutex);
    const auto found = state.pending.find(handle);
    if (found == state.pending.end()) return fail("There is no pending update with this handle.");
    if (state.installing) return fail("An update is already being installed.");
    state.installing = true;
    // Copied so that the download can go on without the lock while other calls change the map.
    release = found->second;
  }
  // Clears the mark on every later return. It is created only after this call has set the mark, so
  // a call refused above cannot clear that of a running install.
  struct InstallingFlag {
    UpdaterState& state;
    ~InstallingFlag() {
      std::lock_guard lock(state.mutex);
      state.installing = false;
    }
  } flag{state};

  // Everything that can be checked before the download is checked first.
  auto key = parse_minisign_public_key(config.pubkey);
  if (!key) return fail(key.error());
  auto signature = parse_minisign_signature(release.signature);
  if (!signature) return fail(signature.error());
  if (signature->key_id != key->key_id)
    return fail("The update is signed with another key (key id " + key_id_text(signature->key_id) + ", expected " +
                key_id_text(key->key_id) + "); it was not installed.");
  if (config.installed_executable.empty()) return fail("The installed program's location is unknown.");

  // Each failure from here on removes the temporary file through its destructor and leaves the
  // installed program untouched.
  TemporaryFile file;
  if (auto made = make_temporary_file(config.installed_executable.parent_path(), file); !made) return made;
  if (auto downloaded = download_to(config, release, file, emit); !downloaded) return downloaded;
  if (auto verified = verify_minisign_file(file.path, *signature, *key); !verified)
    return fail(verified.error() + " The update was not installed.");
  if (auto placed = put_in_place(config.installed_executable, file); !placed) return placed;

  // Declared after `flag`, so it is destroyed first and releases the mutex before the flag's
  // destructor locks it again.
  std::lock_guard lock(state.mutex);
  // Erased only on success; after a failed attempt the same handle can be tried again.
  state.pending.erase(handle);
  return {};
}

}  // namespace tolvane::shell::update
