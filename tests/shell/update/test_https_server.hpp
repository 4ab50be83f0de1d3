#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tolvane::testing {

// What the server answers on one path. `cut_after` > 0 announces the whole body but
// sends only that many bytes, then closes.
struct TestAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/octet-stream";
  size_t cut_after = 0;
};

// A certificate authority and a server certificate for 127.0.0.1, made for one test.
struct TestCertificates {
  std::string ca_pem;
  std::string server_cert_pem;
  std::string server_key_pem;
};
TestCertificates make_test_certificates();

// An HTTPS server on 127.0.0.1 with a random port, answering GETs from a table.
class TestHttpsServer {
 public:
  explicit TestHttpsServer(const TestCertificates& certificates);
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  void answer(const std::string& target, TestAnswer answer);
  std::string url(const std::string& target) const;
  std::string last_target() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane::testing
