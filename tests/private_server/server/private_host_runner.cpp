// Runs the real Private host without the window, for end-to-end tests, benchmarks and
// reviewers: private_host_runner --port P --data-dir D [--lan]
// D is the application data directory (the host keeps its data in D/private). Prints the
// host's status as JSON on one line, then serves until standard input closes or SIGTERM
// or SIGINT arrives, and stops the host gracefully.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <string_view>

#include "private_server/server/lifecycle.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::private_server;

Result<PrivateServerStatus> await_command(PrivateServerManager& manager,
                                          void (*command)(PrivateServerManager&, StatusCallback)) {
  std::promise<Result<PrivateServerStatus>> answer;
  command(manager, [&answer](Result<PrivateServerStatus> result) { answer.set_value(std::move(result)); });
  return answer.get_future().get();
}

void wait_for_end(int signal_fd) {
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
  char scratch[4096];
  for (;;) {
    if (::poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents) return;
    if (watched[0].revents && ::read(STDIN_FILENO, scratch, sizeof scratch) <= 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1;
  std::string data_dir;
  bool lan = false;
  bool understood = true;
  for (int i = 1; i < argc && understood; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) port = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--data-dir" && i + 1 < argc) data_dir = argv[++i];
    else if (arg == "--lan") lan = true;
    else understood = false;
  }
  if (!understood || port < 0 || port > 65535 || data_dir.empty()) {
    std::cerr << "usage: private_host_runner --port P --data-dir D [--lan]\n";
    return 2;
  }

  // Block the stop signals before any runtime thread exists, so only signalfd sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  sigdelset(&stop_signals, SIGPIPE);
  const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);

  PrivateServerOptions options;
  options.port = static_cast<uint16_t>(port);
  auto manager = make_private_server_manager(
      [data_dir]() -> Result<std::filesystem::path> { return std::filesystem::path(data_dir); }, std::move(options));

  std::promise<Result<PrivateServerStatus>> started;
  start_private_server(*manager, lan, [&started](Result<PrivateServerStatus> result) { started.set_value(std::move(result)); });
  const auto status = started.get_future().get();
  if (!status) {
    std::cerr << status.error() << "\n";
    return 1;
  }
  std::cout << support::to_compact_json(status_to_json(*status)) << std::endl;

  wait_for_end(signal_fd);
  await_command(*manager, stop_private_server);
  return 0;
}
