// Reads, writes and removes files of the assets folder under safe asset keys.
#include "private_server/api/asset_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "private_server/api/asset_urls.hpp"
#include "support/text.hpp"
#include "support/uuid.hpp"

namespace tolvane::private_server {

namespace {

std::unexpected<std::string> os_failure(int error_number) { return fail(support::os_error_text(error_number)); }

// Each function that takes a name runs this check, or the same test, before joining the name to
// the folder. The order matters because joining an absolute path would discard the folder
// altogether.
Status check_name(std::string_view name) {
  if (!is_safe_asset_key(name)) return fail("Invalid asset key.");
  return {};
}

// Closes the descriptor at scope end.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// write may accept fewer bytes than offered. If 60 of 100 are taken, the view shrinks to the
// remaining 40 and the loop goes on; a call interrupted by a signal is repeated.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace

// Writes to a temporary file and renames it over the final name, so a reader finds the old content
// or the complete new one. Any existing file of that name is replaced.
Status write_asset_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  if (auto checked = check_name(name); !checked) return checked;
  // The temporary file sits in the same folder because rename cannot cross file systems. Its
  // prefix and suffix are what remove_partial_uploads looks for after an interrupted write.
  const std::filesystem::path temporary =
      folder / (std::string(partial_upload_prefix) + support::new_uuid_v4() + std::string(partial_upload_suffix));
  Status written;
  {
    FileHandle file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    // Returning here skips the unlink below, as this call has created no file yet.
    if (file.fd < 0) return os_failure(errno);
    written = write_all(file.fd, bytes);
    // The content is synced before the rename, so that the final name does not come to stand for
    // data that has not reached the disk.
    if (written && ::fsync(file.fd) != 0) written = os_failure(errno);
    // Closing by hand lets a late write error be reported. The exchange leaves -1 behind, so the
    // destructor does not close the same descriptor again.
    if (written && ::close(std::exchange(file.fd, -1)) != 0) written = os_failure(errno);
  }
  if (written && ::rename(temporary.c_str(), (folder / name).c_str()) != 0) written = os_failure(errno);
  // After any failed step the temporary file is removed, and a file already stored under the name
  // stays as it was.
  if (!written) ::unlink(temporary.c_str());
  return written;
}

// An empty optional means there is no such asset; an error means the name was refused or the
// system failed.
Result<std::optional<std::string>> read_asset_file(const std::filesystem::path& folder, std::string_view name) {
  if (auto checked = check_name(name); !checked) return std::unexpected(std::move(checked.error()));
  // O_NONBLOCK keeps the open from waiting when the name belongs to a FIFO, which the file type
  // check below then turns away.
  FileHandle file{::open((folder / name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    // A symbolic link is not an asset file of ours, wherever it points.
    if (errno == ENOENT || errno == ELOOP) return std::optional<std::string>();
    return os_failure(errno);
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return os_failure(errno);
  if (!S_ISREG(info.st_mode)) return std::optional<std::string>();
  std::string bytes;
  // The size is just a hint for the allocation. The loop reads until end of file, so a file that
  // has changed length since is still read to its end.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return std::optional<std::string>(std::move(bytes));
}

// Removing a file that does not exist counts as success, so a repeated removal does no harm.
Status remove_asset_file(const std::filesystem::path& folder, std::string_view name) {
  if (auto checked = check_name(name); !checked) return checked;
  // unlink removes a symbolic link itself, never what it points to.
  if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) return os_failure(errno);
  return {};
}

// Must not run during a write_asset_file call on the same folder, as it would delete the temporary
// file still in use and the rename would fail. An unreadable folder ends the loop at once, and
// failed removals are ignored.
void remove_partial_uploads(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with(partial_upload_prefix) && name.ends_with(partial_upload_suffix)) {
      ::unlink(entry->path().c_str());
    }
  }
}

// Brings existing files to the mode that new ones are created with. Type check and change both go
// through one open descriptor, so they concern the same file even if the name is replaced
// meanwhile. Files that cannot be opened are passed over.
void make_asset_files_private(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    FileHandle file{::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The mask 07777 includes the set-id and sticky bits, so a file at 04600 is reset as well as
    // one at 0644.
    if ((info.st_mode & 07777) != 0600) ::fchmod(file.fd, 0600);
  }
}

// Uses lstat so that a symbolic link counts as absent, in line with read_asset_file. A refused
// name gives false, not an error.
bool asset_file_exists(const std::filesystem::path& folder, std::string_view name) {
  if (!is_safe_asset_key(name)) return false;
  struct stat info {};
  return ::lstat((folder / name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tolvane::private_server
