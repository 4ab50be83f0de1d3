// Finds the address other computers of the LAN reach this one at.
#include "private_server/server/lan_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::private_server {

// Asks the kernel which source address it would pick for a way out, by connecting a datagram
// socket and reading its local name back. A failed step leaves the result empty, and the
// descriptor is closed either way.
std::optional<std::string> outbound_lan_address() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> found;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in probe{};
  probe.sin_family = AF_INET;
  probe.sin_port = htons(80);
  ::inet_pton(AF_INET, "192.0.2.1", &probe.sin_addr);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // Order matters: connect settles the local address that getsockname then reads.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof probe) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    const bool loopback = (ntohl(local.sin_addr.s_addr) >> 24) == 127;
    char text[INET_ADDRSTRLEN] = {};
    if (!loopback && ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) found = text;
  }
  ::close(fd);
  return found;
}

}  // namespace tolvane::private_server
