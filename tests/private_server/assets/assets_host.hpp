/*
 * Gives asset tests a host to talk to and short ways of doing so. GoogleTest builds a new
 * AssetsHost for each test, and with it a new TestHost. The helpers put a request together as
 * text, send passes it to that host's port, and json_of parses the body of the answer. The path
 * and storage methods look at the same data from the disk side, so a test can compare an answer
 * with what was stored.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "private_server/api/handler_registry.hpp"
#include "private_server/server/test_host.hpp"
#include "support/json.hpp"

namespace tolvane::testing {

// set_up registers this device, and the JSON and upload helpers send as it unless a test names
// another.
inline constexpr const char* host_device = "mac-ASSETS-HOST";
// No part's content may contain this text as a delimiter line, because multipart_body does not
// look for it and the part would end there.
inline constexpr const char* form_boundary = "----TolvaneFormBoundary7Qx";

// One part of a multipart form as a test writes it.
struct TestPart {
  std::string name;
  std::string content;
  std::optional<std::string> content_type;
  std::optional<std::string> file_name;
};

inline std::string multipart_body(const std::vector<TestPart>& parts) {
  std::string body;
  for (const auto& part : parts) {
    // The name and file name go in unescaped, so a quotation mark in either would end the value
    // early.
    body += "--" + std::string(form_boundary) + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.file_name) body += "; filename=\"" + *part.file_name + "\"";
    body += "\r\n";
    if (part.content_type) body += "Content-Type: " + *part.content_type + "\r\n";
    // The empty line ends the headers. The CR LF after the content belongs to the next delimiter
    // and is not part of the content.
    body += "\r\n" + part.content + "\r\n";
  }
  return body + "--" + form_boundary + "--\r\n";
}

inline TestPart text_part(std::string name, std::string content) {
  return TestPart{std::move(name), std::move(content), std::nullopt, std::nullopt};
}

// Leaving the type out gives image/png, while passing nullopt drops the Content-Type line from the
// part.
inline TestPart file_part(std::string content, std::optional<std::string> content_type = "image/png") {
  return TestPart{"file", std::move(content), std::move(content_type), "picture.png"};
}

// A few bytes that open like a real PNG, NUL and CR LF included.
inline std::string png_bytes(char tag = 'a') {
  // The length of 16 is needed because the literal contains NULs: 8 signature bytes, 4 length
  // bytes and IHDR. Without it the string would end after 8. Another tag gives different content
  // of the same 48 bytes.
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(32, tag);
}

inline support::Json json_of(const HttpAnswer& answer) {
  auto parsed = support::parse_json(answer.body);
  // ADD_FAILURE does not stop the test, which goes on with a null Json.
  if (!parsed) ADD_FAILURE() << "not JSON: " << answer.body;
  return parsed.value_or(support::Json());
}

inline std::string device_header(std::string_view device_id) {
  return "X-Device-Id: " + std::string(device_id) + "\r\n";
}

// The real Private host on loopback, set up for one office, with its storage at hand.
struct AssetsHost : ::testing::Test {
  TestHost host{private_server::registered_handlers()};

  std::filesystem::path data_dir() const { return host.app_data.path / "private"; }
  std::filesystem::path assets() const { return data_dir() / "assets"; }
  // A second connection to the host's database, for what no endpoint shows.
  private_server::Database storage() const { return private_server::Database::initialize(data_dir()).value(); }

  HttpAnswer send(const std::string& request, bool head_request = false) {
    auto answer = send_once(host.port, request, head_request);
    if (!answer) ADD_FAILURE() << "no answer to " << request.substr(0, 200);
    // After a missing answer the test carries on with a default HttpAnswer, so later checks may
    // fail as well.
    return answer.value_or(HttpAnswer{});
  }
  HttpAnswer get(std::string_view path, std::string_view headers = "") { return send(get_request(path, headers)); }
  HttpAnswer get_as(std::string_view path, std::string_view device = host_device) {
    return get(path, device_header(device));
  }
  HttpAnswer post_json(std::string_view path, const support::Json& body, std::string_view device = host_device) {
    return send(body_request("POST", path, "application/json", support::to_compact_json(body), device_header(device)));
  }
  HttpAnswer upload(const std::vector<TestPart>& parts, std::string_view device = host_device,
                    std::string_view extra_headers = "") {
    return send(body_request("POST", "/api/app/uploads/image",
                             "multipart/form-data; boundary=" + std::string(form_boundary), multipart_body(parts),
                             device_header(device) + std::string(extra_headers)));
  }
  // The key of a stored upload; fails the test when the upload is refused.
  std::string uploaded(std::vector<TestPart> parts) {
    const auto answer = upload(parts);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json_of(answer)["upload"].value("key", "");
  }
  // Taking Json instead of a string lets a test send a key of the wrong type.
  HttpAnswer delete_upload(const support::Json& key) {
    return post_json("/api/app/uploads/delete", support::Json{{"key", key}});
  }

  // GoogleTest does not call this by itself, as its own hook is SetUp, so a test has to call it. A
  // failed ASSERT_EQ leaves this function but not the test that called it.
  void set_up(support::Json banks = support::Json::array(), support::Json templates = support::Json::array()) {
    const auto answer = post_json("/api/private/activate",
                                  {{"registration", {{"deploymentMode", "private"}, {"deviceId", host_device}}},
                                   {"banks", std::move(banks)},
                                   {"templates", std::move(templates)}});
    ASSERT_EQ(answer.status, 200) << answer.body;
  }

  std::vector<std::string> asset_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(assets())) names.push_back(entry.path().filename());
    // directory_iterator promises no order, so sorting makes the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace tolvane::testing
