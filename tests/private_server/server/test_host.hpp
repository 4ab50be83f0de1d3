#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.hpp"
#include "private_server/server/lifecycle.hpp"

namespace tolvane::testing {

// One HTTP answer as the test client read it.
struct HttpAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
      if (field.size() == name.size() &&
          std::equal(field.begin(), field.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return value;
      }
    }
    return std::nullopt;
  }
};

// A plain TCP client on 127.0.0.1 that sends exactly the bytes a test writes, so requests
// can be malformed, pipelined, stalled or cut short.
struct RawClient {
  int fd = -1;
  std::string pending;  // bytes read past the last answer

  // `source` picks the client's own loopback address (any of 127.0.0.0/8), so one test can
  // play callers at several addresses.
  explicit RawClient(uint16_t port, std::chrono::seconds read_limit = std::chrono::seconds(20),
                     const char* source = nullptr) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{static_cast<time_t>(read_limit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (source) {
      sockaddr_in own{};
      own.sin_family = AF_INET;
      if (::inet_pton(AF_INET, source, &own.sin_addr) != 1 ||
          ::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
        throw std::runtime_error("cannot bind the test client to its source address");
      }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect to the test host");
    }
  }
  ~RawClient() {
    if (fd >= 0) ::close(fd);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // False once the server has reset the connection.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

  // Reads one answer; none when the connection ends first. A HEAD answer has no body
  // whatever its Content-Length says.
  std::optional<HttpAnswer> read_answer(bool head_request = false) {
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return std::nullopt;
    }
    HttpAnswer answer;
    const std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);
    size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    answer.status = std::stoi(status_line.substr(9, 3));
    while (line_end != std::string::npos) {
      const size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const size_t colon = line.find(':');
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      answer.headers.emplace_back(line.substr(0, colon), value);
    }
    if (answer.status == 100) return read_answer(head_request);
    const size_t length = head_request ? 0 : std::stoul(answer.header("Content-Length").value_or("0"));
    while (pending.size() < length) {
      if (!fill()) return std::nullopt;
    }
    answer.body = pending.substr(0, length);
    pending.erase(0, length);
    return answer;
  }

  // True when the server closed the connection (end of stream or reset) with nothing more sent.
  bool closed_by_server() {
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  bool fill() {
    char buffer[65536];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    return true;
  }
};

// A test handler with an admission check that lets every caller in, so its route is served
// as an admitted one: bodies up to the full limit, large-body places.
inline private_server::Handler open_to_all(private_server::Handler handler) {
  handler.admit = [](const private_server::RequestInputs&) -> std::optional<private_server::Answer> {
    return std::nullopt;
  };
  return handler;
}

// One request on a fresh connection.
inline std::optional<HttpAnswer> send_once(uint16_t port, const std::string& request, bool head_request = false) {
  RawClient client(port);
  client.send(request);
  return client.read_answer(head_request);
}

inline std::string get_request(std::string_view path, std::string_view extra_headers = "") {
  return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra_headers) + "\r\n";
}

inline std::string body_request(std::string_view method, std::string_view path, std::string_view content_type,
                                std::string_view body, std::string_view extra_headers = "") {
  std::string request = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!content_type.empty()) request += "Content-Type: " + std::string(content_type) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extra_headers) + "\r\n";
  return request + std::string(body);
}

using StatusResult = Result<private_server::PrivateServerStatus>;

// Issues a manager command and hands back its future answer.
template <class Command>
std::future<StatusResult> ask(Command command) {
  auto promise = std::make_shared<std::promise<StatusResult>>();
  auto answer = promise->get_future();
  command([promise](StatusResult result) { promise->set_value(std::move(result)); });
  return answer;
}

inline StatusResult start_host(private_server::PrivateServerManager& manager, bool lan_access) {
  return ask([&](auto done) { private_server::start_private_server(manager, lan_access, done); }).get();
}
inline StatusResult stop_host(private_server::PrivateServerManager& manager) {
  return ask([&](auto done) { private_server::stop_private_server(manager, done); }).get();
}
inline StatusResult host_status(private_server::PrivateServerManager& manager) {
  return ask([&](auto done) { private_server::private_server_status(manager, done); }).get();
}

inline uint16_t port_of(const private_server::PrivateServerStatus& status) {
  const std::string& url = status.local_url.value();
  return static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
}

// The real Private host on a loopback port chosen by the system, with the given handlers,
// over a fresh application data directory.
struct TestHost {
  TempDir app_data;
  std::shared_ptr<private_server::PrivateServerManager> manager;
  uint16_t port = 0;

  explicit TestHost(private_server::HandlerTable handlers = {},
                    std::chrono::milliseconds io_timeout = std::chrono::seconds(30)) {
    private_server::PrivateServerOptions options;
    options.port = 0;
    options.handlers = std::move(handlers);
    options.io_timeout = io_timeout;
    manager = private_server::make_private_server_manager(
        [dir = app_data.path]() -> Result<std::filesystem::path> { return dir; }, std::move(options));
    port = port_of(start_host(*manager, false).value());
  }
};

}  // namespace tolvane::testing
