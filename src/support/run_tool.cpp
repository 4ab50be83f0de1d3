// Runs a system tool and captures its output.
#include "support/run_tool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "support/text.hpp"

// Starts a program with its own argument list and environment, and either collects its output or
// discards it. A captured run has a fixed order: spawn with two pipes, drain both until they end,
// then wait for the exit status. A detached run sends output to /dev/null and leaves the wait to a
// background thread. Failures to spawn or wait become error texts, while a nonzero exit is an
// ordinary result.
extern char** environ;

namespace tolvane::support {

namespace {

struct SpawnedChild {
  pid_t pid;
  int stdout_fd;
  int stderr_fd;
};

std::vector<std::string> environment_with(const EnvironmentOverrides& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    // Matching includes the equals sign, so overriding PATH leaves a variable such as PATH_EXTRA
    // alone.
    for (const auto& [name, value] : overrides) replaced |= text.starts_with(name + "=");
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [name, value] : overrides) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers borrow from `texts`, which must stay alive and unchanged until the spawn; the
// closing null marks the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns with stdin on /dev/null; captures stdout and stderr when `capture` is set,
// otherwise sends them to /dev/null.
Result<SpawnedChild> spawn(const std::string& name, const std::vector<std::string>& arguments,
                           const EnvironmentOverrides& overrides, bool capture) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  // Close-on-exec keeps these ends out of other children started at the same time; one holding a
  // write end would keep the reader from seeing the end of output. The initial -1 marks pipes that
  // were never opened.
  if (capture && (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)) {
    const int error = errno;
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) if (fd >= 0) close(fd);
    return fail(os_error_text(error));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture) {
    // The duplicates do not carry close-on-exec, so they survive into the tool while the original
    // pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }

  std::vector<std::string> argv_texts{name};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  auto argv = pointers_to(argv_texts);
  auto env_texts = environment_with(overrides);
  auto envp = pointers_to(env_texts);

  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of reporting it through errno.
  const int error = posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or `drain` would never see end of file.
  if (capture) {
    close(out_pipe[1]);
    close(err_pipe[1]);
  }
  if (error != 0) {
    if (capture) {
      close(out_pipe[0]);
      close(err_pipe[0]);
    }
    return fail(os_error_text(error));
  }
  return SpawnedChild{pid, out_pipe[0], err_pipe[0]};
}

// Reads both pipes together: with one read to its end before the other, a tool filling the unread
// pipe would block and never finish.
void drain(int stdout_fd, int stderr_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{stdout_fd, POLLIN, 0}, pollfd{stderr_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  int open_count = 2;
  char buffer[8192];
  while (open_count > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // A hang-up also sets `revents`, so the read below then returns 0 and the pipe is closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  return status;
}

}  // namespace

Result<ToolOutput> run_tool_raw(const std::string& name, const std::vector<std::string>& arguments,
                                const EnvironmentOverrides& environment) {
  auto child = spawn(name, arguments, environment, true);
  if (!child) return fail(child.error());
  ToolOutput output;
  drain(child->stdout_fd, child->stderr_fd, output.stdout_text, output.stderr_text);
  // Waiting before draining could deadlock once the tool fills a pipe.
  auto status = wait_for(child->pid);
  if (!status) return fail(status.error());
  if (WIFEXITED(*status)) output.exit_code = WEXITSTATUS(*status);
  return output;
}

Result<ToolOutput> run_tool(const std::string& name, const std::vector<std::string>& arguments,
                            const EnvironmentOverrides& environment) {
  auto output = run_tool_raw(name, arguments, environment);
  if (!output) return output;
  output->stdout_text = lossy_utf8(output->stdout_text);
  output->stderr_text = lossy_utf8(output->stderr_text);
  return output;
}

Status spawn_tool_detached(const std::string& name, const std::vector<std::string>& arguments) {
  auto child = spawn(name, arguments, {}, false);
  if (!child) return fail(child.error());
  // Without this wait the finished child would remain a zombie.
  std::thread([pid = child->pid] { (void)wait_for(pid); }).detach();
  return {};
}

}  // namespace tolvane::support
