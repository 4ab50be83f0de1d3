/*
 * Gives each test a running host that is activated for one office and has one paired and one
 * revoked workstation, plus helpers to send requests and look into storage. SetUp fixes the order:
 * start the host, learn its port, activate it through set_up, then pair with the code from its
 * status. Requests go through send, which writes them out in full and uses the port field, so
 * pointing that field at another host redirects the helpers. The expect_ methods run a table of
 * requests as different callers and check the gate's answers.
 */
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "private_server/api/handler_registry.hpp"
#include "private_server/server/test_host.hpp"
#include "support/json.hpp"

namespace tolvane::testing {

// The four ids play fixed parts: the first is registered by set_up as the host computer, the
// second pairs in SetUp, the third gets a record marked revoked, and the last has no record made
// for it here.
inline constexpr const char* host_device = "mac-BANKS-HOST";
inline constexpr const char* paired_device = "mac-BANKS-DESK";
inline constexpr const char* revoked_device = "mac-BANKS-GONE";
inline constexpr const char* stranger_device = "mac-NOBODY";
inline constexpr const char* safety_password = "Harbour-42";

// A stored verifier of the password: one PBKDF2-HMAC-SHA256 block, Base64 with padding.
inline std::string verifier_of(std::string_view password, std::string_view salt = "pepper", int iterations = 1000) {
  // SHA-256 yields 32 bytes, so a key of this size takes exactly one PBKDF2 block.
  unsigned char key[32];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                    EVP_sha256(), sizeof key, key);
  // 32 bytes make 11 groups of three, the last one padded, and each group becomes 4 characters: 44
  // in all. EVP_EncodeBlock also writes a terminating NUL, which falls on the string's own
  // terminator.
  std::string encoded(44, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), key, sizeof key);
  // Four fields joined by "$": the scheme, the iteration count, the salt as plain text and the
  // encoded key. With the defaults the text begins "pbkdf2_sha256$1000$pepper$".
  return "pbkdf2_sha256$" + std::to_string(iterations) + "$" + std::string(salt) + "$" + encoded;
}

// A body that does not parse marks the test as failed but does not stop it; the caller gets a JSON
// null to go on with.
inline support::Json json_of(const HttpAnswer& answer) {
  auto parsed = support::parse_json(answer.body);
  if (!parsed) ADD_FAILURE() << "not JSON: " << answer.body;
  return parsed.value_or(support::Json());
}

inline support::Json error_of(std::string message) { return support::Json{{"error", std::move(message)}}; }

// A request that would succeed, and write, from the host computer.
struct GuardedRequest {
  std::string method;
  std::string path;
  // No value means that neither a payload nor a Content-Type is sent. That differs from a JSON
  // null, which is sent as the text "null".
  std::optional<support::Json> body;
};

// The real Private host on loopback, with LAN sharing on so a workstation can pair, set up
// for one office; its storage is at hand for what no endpoint shows.
struct BanksHost : ::testing::Test {
  TestHost host{private_server::registered_handlers()};
  // Read by send for each request. It is zero until SetUp has started the host.
  uint16_t port = 0;
  // Has to be filled in before SetUp runs, for instance in a derived fixture's constructor,
  // because set_up copies it into the profile during activation.
  std::optional<std::string> verifier;  // the office's safety-password verifier, if any

  void SetUp() override {
    const auto started = start_host(*host.manager, true);
    ASSERT_TRUE(started) << started.error();
    port = port_of(*started);
    set_up();
    const std::string code = host_status(*host.manager).value().pairing_code.value_or("");
    const auto paired = send_json("POST", "/api/private/pair", {{"deviceId", paired_device}, {"pairingCode", code}});
    ASSERT_EQ(paired.status, 200) << paired.body;
    // The revoked workstation is written straight into storage, so no pairing and removal have to
    // be played through for it.
    ASSERT_TRUE(storage().upsert_resource("workstation", revoked_device, std::nullopt,
                                          {{"deviceId", revoked_device}, {"status", "revoked"}}));
  }

  // Stores the office's profile, with the verifier when there is one.
  void set_up() {
    support::Json profile = {{"deploymentMode", "private"}, {"deviceId", host_device}, {"safetyPasswordRequired", true}};
    if (verifier) profile["safetyPasswordVerifier"] = *verifier;
    const auto answer = send_json("POST", "/api/private/activate", {{"registration", profile}});
    ASSERT_EQ(answer.status, 200) << answer.body;
  }

  // A second connection to the host's database.
  private_server::Database storage() const {
    return private_server::Database::initialize(host.app_data.path / "private").value();
  }
  std::optional<support::Json> stored(std::string_view type, std::string_view id) const {
    return storage().get_resource(type, id).value();
  }
  // The record's own "id" becomes the storage key, so it must be present and be text. Storing the
  // same id again replaces the record, which lets a test reset it.
  void store(std::string_view type, const support::Json& record, std::optional<std::string> parent = std::nullopt) {
    ASSERT_TRUE(storage().upsert_resource(type, record.at("id").get<std::string>(), parent, record));
  }

  // One request written out whole, so the Host header and the device are the test's choice.
  static std::string request_text(std::string_view method, std::string_view path,
                                  const std::optional<support::Json>& body, std::optional<std::string_view> device,
                                  std::optional<std::string_view> host_header = "127.0.0.1:3584") {
    // An absent host_header or device leaves its line out altogether, which is not the same as
    // sending it empty. Content-Length is written even without a body, as 0.
    std::string request = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n";
    if (host_header) request += "Host: " + std::string(*host_header) + "\r\n";
    if (device) request += "X-Device-Id: " + std::string(*device) + "\r\n";
    std::string payload;
    if (body) {
      payload = support::to_compact_json(*body);
      request += "Content-Type: application/json\r\n";
    }
    return request + "Content-Length: " + std::to_string(payload.size()) + "\r\n\r\n" + payload;
  }
  HttpAnswer send(std::string_view method, std::string_view path, const std::optional<support::Json>& body,
                  std::optional<std::string_view> device = host_device,
                  std::optional<std::string_view> host_header = "127.0.0.1:3584") {
    auto answer = send_once(port, request_text(method, path, body, device, host_header));
    // The failure is recorded without ending the test, and the caller continues with a default
    // answer.
    if (!answer) ADD_FAILURE() << "no answer to " << method << " " << path;
    return answer.value_or(HttpAnswer{});
  }
  HttpAnswer send_json(std::string_view method, std::string_view path, const support::Json& body,
                       std::optional<std::string_view> device = host_device) {
    return send(method, path, body, device);
  }
  HttpAnswer get(std::string_view path, std::optional<std::string_view> device = host_device,
                 std::optional<std::string_view> host_header = "127.0.0.1:3584") {
    return send("GET", path, std::nullopt, device, host_header);
  }

  // Strangers, callers without a device id, the extra devices given and removed workstations
  // are all refused with the gate's texts.
  void expect_gate_refuses(std::span<const GuardedRequest> requests,
                           std::initializer_list<std::string_view> other_strangers = {}) {
    const support::Json not_paired = {{"code", "registration_invalid"},
                                      {"error", "This workstation is not paired with the Private host."}};
    const support::Json removed = {{"code", "registration_invalid"},
                                   {"error", "This workstation has been removed from the Private host."}};
    // Each caller is paired with the refusal it should get. The pointers refer to the two local
    // objects above, which outlive the loops.
    std::vector<std::pair<std::optional<std::string_view>, const support::Json*>> refused = {
        {stranger_device, &not_paired}, {std::nullopt, &not_paired}, {revoked_device, &removed}};
    for (auto device : other_strangers) refused.emplace_back(device, &not_paired);
    for (const auto& request : requests) {
      for (const auto& [device, refusal] : refused) {
        const auto answer = send(request.method, request.path, request.body, device);
        EXPECT_EQ(answer.status, 403) << request.method << " " << request.path;
        EXPECT_EQ(json_of(answer), *refusal) << request.method << " " << request.path;
      }
    }
  }

  // Runs the requests in table order against one storage, so the effects of earlier ones are seen
  // by later ones. A table must be arranged so that each request still gets 200 at its turn.
  void expect_paired_workstation_served(std::span<const GuardedRequest> requests) {
    for (const auto& request : requests) {
      const auto answer = send(request.method, request.path, request.body, paired_device);
      EXPECT_EQ(answer.status, 200) << request.method << " " << request.path << ": " << answer.body;
    }
  }

  // Against a host that was never set up.
  void expect_not_activated_before_set_up(std::span<const GuardedRequest> requests) {
    TestHost fresh{private_server::registered_handlers()};
    // send reads the port field, so swapping in the fresh host's port redirects it. The old port
    // is put back at the end, and the checks between do not return early, so the later requests of
    // a test reach the usual host again.
    const uint16_t set_up_port = std::exchange(port, fresh.port);
    for (const auto& request : requests) {
      const auto answer = send(request.method, request.path, request.body, host_device);
      EXPECT_EQ(answer.status, 401) << request.method << " " << request.path;
      EXPECT_EQ(json_of(answer),
                (support::Json{{"code", "registration_invalid"}, {"error", "Private host is not activated."}}));
    }
    port = set_up_port;
  }

  // The answer's JSON after checking its status.
  support::Json ok(const HttpAnswer& answer) {
    // The check does not end the test, so the body is parsed and returned even after a wrong
    // status.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json_of(answer);
  }
  // Keeps the order of the list, so callers can check sorting as well as membership. A record
  // without an id gives an empty string.
  std::vector<std::string> ids_of(const support::Json& list) {
    std::vector<std::string> ids;
    for (const auto& record : list) ids.push_back(record.value("id", ""));
    return ids;
  }
};

}  // namespace tolvane::testing
