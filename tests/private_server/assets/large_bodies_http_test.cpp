#include <sys/socket.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "private_server/assets/assets_host.hpp"
#include "private_server/server/body_reading.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

constexpr size_t stranger_body_limit = 16'384;
const std::string form_type = "multipart/form-data; boundary=" + std::string(form_boundary);

// Reads one answer head byte by byte, interim answers included, so a "100 Continue" shows.
std::string next_head(RawClient& client) {
  std::string head;
  char byte;
  while (head.find("\r\n\r\n") == std::string::npos && ::recv(client.fd, &byte, 1, 0) == 1) head += byte;
  return head;
}

// Whether the server closes the connection once the rest of its answer is read.
bool closes(RawClient& client) {
  char buffer[4096];
  while (true) {
    const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
    if (got < 0) return false;  // the read's hang guard ran out
  }
}

// Whether the server still holds the connection open, without waiting for it.
bool still_connected(RawClient& client) {
  char byte;
  const ssize_t got = ::recv(client.fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

std::string pair_head(std::string_view framing) {
  return "POST /api/private/pair HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         std::string(framing) + "\r\n";
}

// The head of an image upload of `size` bytes by the host computer, asking to go on first.
std::string upload_head(size_t size) {
  return "POST /api/app/uploads/image HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form_type +
         "\r\nContent-Length: " + std::to_string(size) + "\r\nExpect: 100-continue\r\n" + device_header(host_device) +
         "\r\n";
}

std::string two_megabyte_form() { return multipart_body({file_part(png_bytes() + std::string(2'000'000, 'p'))}); }

struct LargeBodies : AssetsHost {
  void SetUp() override { set_up(); }
};

TEST_F(LargeBodies, RoutesOpenToStrangersTakeSmallBodiesOnly) {
  struct Case {
    const char* label;
    std::string request;
    int status;
  };
  const std::string small_body = R"({"deviceId":"mac-X","pairingCode":")" + std::string(stranger_body_limit - 37, 'A') + "\"}";
  ASSERT_EQ(small_body.size(), stranger_body_limit);
  const std::string big_chunk = std::string(stranger_body_limit + 1, ' ');
  const Case cases[] = {
      {"ten megabytes declared, asking to go on", pair_head("Content-Length: 10485760\r\nExpect: 100-continue\r\n"), 413},
      {"one byte over declared", pair_head("Content-Length: 16385\r\n"), 413},
      {"a chunked body that grows over the cap",
       pair_head("Transfer-Encoding: chunked\r\n") + "4001\r\n" + big_chunk.substr(0, 0x4001) + "\r\n", 413},
      {"a body at the cap", pair_head("Content-Length: " + std::to_string(small_body.size()) + "\r\n") + small_body, 403},
  };
  for (const auto& c : cases) {
    RawClient client(host.port, std::chrono::seconds(60));
    client.send(c.request);
    const std::string head = next_head(client);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 " + std::to_string(c.status))) << c.label << ": " << head;
    if (c.status == 413) {
      EXPECT_NE(head.find("Connection: close"), std::string::npos) << c.label << ": " << head;
      EXPECT_TRUE(closes(client)) << c.label;
    }
  }
}

TEST_F(LargeBodies, APairedUploadIsServedWhileStrangersStallPairing) {
  // Strangers start pairing bodies of unknown size and stop sending; each is told to go on
  // before it stalls, so the host has taken each header in.
  std::vector<std::unique_ptr<RawClient>> strangers;
  for (int i = 0; i < 4; ++i) {
    strangers.push_back(std::make_unique<RawClient>(host.port, std::chrono::seconds(60)));
    strangers.back()->send(pair_head("Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n"));
    ASSERT_TRUE(next_head(*strangers.back()).starts_with("HTTP/1.1 100 Continue"));
    strangers.back()->send("10\r\n{\"deviceId\":\"mac");
  }
  const std::string form = two_megabyte_form();
  const auto stored = send(body_request("POST", "/api/app/uploads/image", form_type, form, device_header(host_device)));
  EXPECT_EQ(stored.status, 200) << stored.body;
  for (auto& stranger : strangers) EXPECT_TRUE(still_connected(*stranger)) << "the upload waited for a stranger";
}

TEST_F(LargeBodies, ARequestWaitingForAPlaceIsTurnedAwayAtItsDeadline) {
  // Two uploads hold both places and keep their bytes coming, a little at a time.
  const size_t size = 5'000'000;
  std::vector<std::unique_ptr<RawClient>> holders;
  for (int i = 0; i < 2; ++i) {
    holders.push_back(std::make_unique<RawClient>(host.port, std::chrono::seconds(60)));
    holders.back()->send(upload_head(size));
    ASSERT_TRUE(next_head(*holders.back()).starts_with("HTTP/1.1 100 Continue"));
  }
  std::atomic<bool> done = false;
  std::thread trickle([&] {
    while (!done) {
      for (auto& holder : holders) holder->send(std::string(1024, 'x'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  RawClient waiter(host.port, std::chrono::seconds(90));
  waiter.send(upload_head(size));
  const auto answer = waiter.read_answer();
  const bool holders_served = still_connected(*holders[0]) && still_connected(*holders[1]);
  done = true;
  trickle.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 503);
  EXPECT_EQ(json_of(*answer),
            (Json{{"error", "The Private host is busy receiving other large requests. Try again in a moment."}}));
  EXPECT_EQ(answer->header("Connection"), "close");
  EXPECT_TRUE(holders_served) << "the waiter was answered only once a place came free";
}

TEST_F(LargeBodies, ABodyThatStallsLosesItsPlaceBeforeItsConnectionWouldTimeOut) {
  // One upload holds a place and stops; a small body of the same caller stops too, holding
  // no place: only the first is cut early.
  RawClient holder(host.port, std::chrono::seconds(90));
  holder.send(upload_head(5'000'000));
  ASSERT_TRUE(next_head(holder).starts_with("HTTP/1.1 100 Continue"));
  holder.send(std::string(1024, 'x'));
  RawClient slow(host.port, std::chrono::seconds(90));
  slow.send("POST /api/app/banks HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 10\r\n" +
            device_header(host_device) + "\r\n{\"na");
  EXPECT_TRUE(closes(holder));
  EXPECT_TRUE(still_connected(slow)) << "the small body's connection has the whole read time";
}

// Places given back on many threads at once, as the first in the process (each test runs
// in a process of its own): under a sanitizer's allocator the racing first trims crashed.
TEST(FreedMemory, IsGivenBackFromManyThreadsAtOnce) {
  constexpr int threads = 16;
  std::barrier start(threads);
  std::atomic<int> returned = 0;
  {
    std::vector<std::jthread> givers;
    for (int i = 0; i < threads; ++i) {
      givers.emplace_back([&] {
        start.arrive_and_wait();
        give_freed_memory_back();
        ++returned;
      });
    }
  }
  EXPECT_EQ(returned, threads);
}

}  // namespace
}  // namespace tolvane::private_server
