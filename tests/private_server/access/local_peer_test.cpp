#include <gtest/gtest.h>

#include "private_server/api/handler.hpp"

namespace tolvane::private_server {
namespace {

TEST(LocalMachinePeer, OnlyLoopbackAddressesAreThisMachine) {
  struct Case {
    const char* peer;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.0", true},
      {"127.255.255.254", true},
      {"127.10.20.30", true},
      {"128.0.0.1", false},
      {"126.255.255.255", false},
      {"10.0.0.5", false},
      {"192.168.1.20", false},
      {"0.0.0.0", false},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::", false},
      {"::2", false},
      {"fe80::1", false},
      {"2001:db8::1", false},
      {"::ffff:127.0.0.1", true},  // IPv4 loopback seen through an IPv6 socket
      {"::ffff:7f00:1", true},
      {"::ffff:192.168.1.20", false},
      {"::ffff:0.0.0.0", false},
      {"::127.0.0.1", false},         // the old IPv4-compatible form is not mapped
      {"64:ff9b::127.0.0.1", false},  // NAT64 carries another network's address
      {"", false},
      {"localhost", false},
      {"127.0.0.1:3584", false},
      {" 127.0.0.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_machine_peer(c.peer), c.local) << c.peer;
}

}  // namespace
}  // namespace tolvane::private_server
