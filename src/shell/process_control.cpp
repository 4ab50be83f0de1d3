// The running executable's path, and restarting it.
#include "shell/process_control.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "support/text.hpp"

// The C library's pointer to this process's environment, handed on to the new image in
// restart_process.
extern char** environ;

namespace tolvane::shell {

// Reads the link's target without following it further, so the path is returned as the kernel
// gives it.
Result<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail("Unable to find the running program: " + support::os_error_text(error.value()));
  return path;
}

void close_descriptors_on_exec() {
  // Covers descriptor 3 up to the largest possible number in one call, and sets the flag without
  // closing anything.
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: mark each open descriptor by hand.
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return;
  const int own = ::dirfd(folder);
  while (dirent* entry = ::readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    // The entries "." and ".." become 0 through atoi and are skipped with the standard streams.
    // The folder's own descriptor is closed below.
    if (fd <= 2 || fd == own) continue;
    // Existing flags are read first so that setting the new one keeps them.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(folder);
}

// The process keeps its id and environment, but the new image gets only the path as its argument,
// not the options of the first start. After a failed execve the program runs on with its
// descriptors already marked.
Status restart_process(const std::filesystem::path& executable) {
  if (executable.empty()) return fail("The program's location is unknown, so it cannot restart.");
  close_descriptors_on_exec();
  const std::string path = executable.string();
  char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execve(path.c_str(), arguments, environ);
  // Reached only when execve fails, since on success it does not return.
  return fail("Unable to restart the program: " + support::os_error_text(errno));
}

}  // namespace tolvane::shell
