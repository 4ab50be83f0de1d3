/*
 * Exercises image upload, serving and deletion over HTTP and compares the answers with the files
 * in the assets folder and the records in storage. A form built from parts goes to the upload
 * endpoint, and the key in its answer then names the file on disk, the "asset-metadata" record
 * holding its type, the path it is served from and the key to delete. The upload tests pin an
 * order of checks: the request's content type, the device gate, the body's syntax, metadataOnly,
 * catalogKey, then the file. Some tests put files, links or records in place directly instead of
 * uploading them.
 */
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "private_server/assets/assets_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// Expected both for a body that breaks the multipart syntax and for one over the size limit, with
// status 400, so a client cannot tell the two apart by the answer.
const Json parse_error = {{"error", "Error parsing `multipart/form-data` request"}};
const Json wrong_type = {{"error", "Only PNG, JPEG, WebP, GIF, and BMP images can be uploaded."}};

// The stream is a temporary, so it is flushed and closed when the statement ends, and the file is
// complete before the caller's next line runs.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Uploads : AssetsHost {
  void SetUp() override { set_up(); }
};

// Follows one image from upload through GET, HEAD and two deletes, checking disk and storage on
// both sides of the deletion.
TEST_F(Uploads, AnUploadIsServedByteForByteUntilDeleted) {
  const std::string bytes = png_bytes();
  const auto answer = upload({file_part(bytes)}, host_device, "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json upload = json_of(answer)["upload"];
  const std::string key = upload.value("key", "");
  // The shape is a lower-case version 4 UUID: a 4 opens the third group and one of 8, 9, a or b
  // opens the fourth. The extension comes from the declared type, as the test of declared types
  // shows.
  EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png")))
      << key;
  EXPECT_EQ(json_of(answer), (Json{{"upload", {{"key", key}, {"url", "http://127.0.0.1/assets/" + key}}}}));
  EXPECT_EQ(storage().get_resource("asset-metadata", key).value(), (Json{{"contentType", "image/png"}}));
  // The whole folder listing is compared, so an extra file of any name fails the test.
  EXPECT_EQ(asset_files(), std::vector<std::string>{key}) << "no temporary file is left behind";

  const auto served = get("/assets/" + key);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, bytes);
  const std::vector<std::pair<std::string, std::string>> expected_headers = {
      {"Content-Type", "image/png"},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy", "default-src 'none'"},
      {"Content-Disposition", "inline"}};
  // Picks out the wanted headers in the order they were served and ignores the others. Comparing
  // the two vectors then checks names, values and order at once, and a wanted header sent twice
  // makes the list too long.
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& header : served.headers) {
    for (const auto& wanted : expected_headers) {
      if (header.first == wanted.first) headers.push_back(header);
    }
  }
  EXPECT_EQ(headers, expected_headers) << "the headers, in this order";
  EXPECT_FALSE(served.header("Cache-Control"));

  // HEAD must report the length of the body that GET returned above.
  const auto head = send("HEAD /assets/" + key + " HTTP/1.1\r\nHost: h\r\n\r\n", true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(bytes.size()));

  // The second round deletes a key whose file and record are already gone and still expects 200
  // with the same body, so a client may repeat a delete.
  for (int round = 0; round < 2; ++round) {
    const auto deleted = delete_upload(key);
    EXPECT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_EQ(json_of(deleted), (Json{{"ok", true}}));
  }
  EXPECT_TRUE(asset_files().empty());
  EXPECT_EQ(storage().get_resource("asset-metadata", key).value(), std::nullopt);
  const auto gone = get("/assets/" + key);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.body, "");
}

// The content is the same SVG text for each case, so the differences in the answers come from the
// declared type alone: bytes that are no PNG are still stored as .png when declared so.
TEST_F(Uploads, TheDeclaredTypeChoosesTheExtensionAndTheStoredType) {
  struct Case {
    // Without a value the part carries no Content-Type line, which is refused like an unknown
    // type.
    std::optional<std::string> declared;
    const char* extension;  // none: refused with 415
    const char* stored;
  };
  // Accepted types match whatever their letter case, and what follows the semicolon is dropped
  // along with the space before it: "image/bmp ;x=1" is stored as image/bmp. Near misses such as
  // image/x-png are not taken as aliases.
  const Case cases[] = {
      {"IMAGE/PNG; charset=binary", "png", "image/png"},
      {"image/jpeg", "jpg", "image/jpeg"},
      {"Image/WebP", "webp", "image/webp"},
      {"image/gif", "gif", "image/gif"},
      {"image/bmp ;x=1", "bmp", "image/bmp"},
      {"image/svg+xml", nullptr, nullptr},
      {"text/html", nullptr, nullptr},
      {"image/x-png", nullptr, nullptr},
      {"image png", nullptr, nullptr},
      {std::nullopt, nullptr, nullptr},
  };
  std::vector<std::string> stored_keys;
  for (const auto& c : cases) {
    const auto answer = upload({file_part("<svg onload=alert(1)>", c.declared)});
    const std::string label = c.declared.value_or("no Content-Type");
    // The refused cases must leave the loop here, because extension is null for them and is used
    // to build a string below.
    if (!c.extension) {
      EXPECT_EQ(answer.status, 415) << label;
      EXPECT_EQ(json_of(answer), wrong_type) << label;
      continue;
    }
    ASSERT_EQ(answer.status, 200) << label << ": " << answer.body;
    const std::string key = json_of(answer)["upload"].value("key", "");
    EXPECT_TRUE(key.ends_with(std::string(".") + c.extension)) << label << ": " << key;
    stored_keys.push_back(key);
    const auto served = get("/assets/" + key);
    EXPECT_EQ(served.header("Content-Type"), c.stored) << label;
  }
  // The keys are random, so the order in which they were made says nothing about the order of the
  // listing. Sorting makes the two comparable.
  std::sort(stored_keys.begin(), stored_keys.end());
  EXPECT_EQ(asset_files(), stored_keys) << "a refused upload writes nothing";
}

// Pairs of faults in one form show which check comes first: metadataOnly is looked at before
// catalogKey, and catalogKey before the missing file.
TEST_F(Uploads, TheFormIsCheckedInOrderBeforeAnythingIsWritten) {
  // A metadata-only request gets these four members as null, even when the form also holds a file.
  const Json metadata = {{"metadata", {{"dpiX", nullptr}, {"dpiY", nullptr}, {"height", nullptr}, {"width", nullptr}}}};
  const Json bad_catalog_key = {{"error", "Invalid catalog asset key."}};
  const Json file_required = {{"error", "file is required."}};
  struct Case {
    const char* label;
    std::vector<TestPart> parts;
    int status;
    Json answer;
  };
  // Only the exact text "true" in the last metadataOnly part switches to the metadata answer, so
  // "TRUE" and "true " go on to the file check. The empty catalog key comes without a file and
  // still gets the key's error, which fixes the order of those two checks. A valid key without a
  // file reaches "file is required."
  const Case cases[] = {
      {"metadata only, no file", {text_part("metadataOnly", "true")}, 200, metadata},
      {"metadata only wins over a bad key and type",
       {text_part("catalogKey", "elsewhere/x.png"), file_part("x", "image/svg+xml"), text_part("metadataOnly", "true")},
       200,
       metadata},
      {"the last metadataOnly decides", {text_part("metadataOnly", "true"), text_part("metadataOnly", "false")}, 400, file_required},
      {"TRUE is not true", {text_part("metadataOnly", "TRUE")}, 400, file_required},
      {"true with a space is not true", {text_part("metadataOnly", "true ")}, 400, file_required},
      {"empty catalog key", {text_part("catalogKey", "")}, 400, bad_catalog_key},
      {"catalog key with ..", {text_part("catalogKey", "marrowbeckfern/banks/../../x.png")}, 400, bad_catalog_key},
      {"catalog key under another prefix", {text_part("catalogKey", "other/banks/x.png"), file_part("x")}, 400, bad_catalog_key},
      {"catalog key, no file", {text_part("catalogKey", "marrowbeckfern/banks/x.png")}, 400, file_required},
      {"the file under another name", {{"upload", "x", "image/png", "x.png"}}, 400, file_required},
      {"no parts", {}, 400, file_required},
  };
  for (const auto& c : cases) {
    const auto answer = upload(c.parts);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(json_of(answer), c.answer) << c.label;
  }
  // Looks at both places an upload writes to, since a record without a file would not show in the
  // folder.
  EXPECT_TRUE(asset_files().empty());
  EXPECT_TRUE(storage().list_resources("asset-metadata").value().empty());
}

TEST_F(Uploads, TheLastFilePartIsStoredAndOtherPartsAreIgnored) {
  // Two file parts differ in both bytes and type. The .gif extension and the '2' content must both
  // come from the second, so type and bytes are not mixed from different parts.
  const std::string key = uploaded({text_part("assetType", "bank-logo"),
                                    file_part(png_bytes('1')),
                                    text_part("", "a part named by the empty text"),
                                    file_part(png_bytes('2'), "image/gif")});
  EXPECT_TRUE(key.ends_with(".gif")) << key;
  EXPECT_EQ(get("/assets/" + key).body, png_bytes('2'));
  EXPECT_EQ(asset_files(), std::vector<std::string>{key});
}

// The device used here is one the gate turns away with 403, so a 400 shows that the content type
// is checked earlier. A multipart/form-data type without a boundary counts as not a form.
TEST_F(Uploads, NotAFormIsRefusedInPlainTextBeforeTheGate) {
  const char* content_types[] = {"application/json", "multipart/form-data", "multipart/mixed; boundary=x", ""};
  for (const char* content_type : content_types) {
    const auto answer = send(body_request("POST", "/api/app/uploads/image", content_type, "{}", device_header("mac-NOBODY")));
    EXPECT_EQ(answer.status, 400) << content_type;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << content_type;
  }
}

// Here the header is that of a proper form and only the body is broken. The same body is sent by
// the host device and by a stranger to show that the gate's 403 comes ahead of the parse error.
TEST_F(Uploads, AMalformedFormIsAnApiErrorAfterTheGate) {
  const std::string content_type = "multipart/form-data; boundary=" + std::string(form_boundary);
  const std::string whole = multipart_body({file_part(png_bytes())});
  // An empty body is malformed as well: it lacks even a closing boundary, so it is not read as a
  // form with no parts.
  const std::string bodies[] = {
      whole.substr(0, whole.size() - 20),                        // cut before the closing boundary
      "--" + std::string(form_boundary) + "\r\nContent-Disposition: form-data; name=\"file\"\r\n",  // no blank line
      "--another-boundary\r\n\r\nx\r\n--another-boundary--\r\n",  // not this form's boundary
      "",
  };
  for (const auto& body : bodies) {
    const auto answer = send(body_request("POST", "/api/app/uploads/image", content_type, body, device_header(host_device)));
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(json_of(answer), parse_error) << body;

    const auto stranger = send(body_request("POST", "/api/app/uploads/image", content_type, body, device_header("mac-NOBODY")));
    EXPECT_EQ(stranger.status, 403) << "the gate answers first: " << body;
  }
  EXPECT_TRUE(asset_files().empty());
}

// The limit is 10,485,760 bytes, which is 10 × 1024 × 1024, and it applies to the whole body with
// its boundaries and part headers, not to the file alone.
TEST_F(Uploads, ABodyOverTheLimitIsAParseError) {
  const std::string content_type = "multipart/form-data; boundary=" + std::string(form_boundary);
  // The whole form, one byte over the limit.
  const std::string head = "--" + std::string(form_boundary) +
                           "\r\nContent-Disposition: form-data; name=\"file\"\r\nContent-Type: image/png\r\n\r\n";
  const std::string tail = "\r\n--" + std::string(form_boundary) + "--\r\n";
  // The filler is what remains after head and tail, so the body comes to exactly 10,485,761 bytes
  // whatever the length of the boundary.
  const std::string over = head + std::string(10'485'761 - head.size() - tail.size(), 'x') + tail;
  const auto refused = send(body_request("POST", "/api/app/uploads/image", content_type, over, device_header(host_device)));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(json_of(refused), parse_error);

  // One 'x' fewer brings the body to exactly the limit, which is still accepted.
  const std::string at_limit = head + std::string(10'485'760 - head.size() - tail.size(), 'x') + tail;
  const auto stored = send(body_request("POST", "/api/app/uploads/image", content_type, at_limit, device_header(host_device)));
  ASSERT_EQ(stored.status, 200) << stored.body;
  const std::string key = json_of(stored)["upload"].value("key", "");
  // Only the part's content is stored, so the file is smaller than the limit by the length of head
  // and tail.
  EXPECT_EQ(std::filesystem::file_size(assets() / key), 10'485'760 - head.size() - tail.size());
}

TEST_F(Uploads, AFailedWriteStoresNothing) {
  // The assets folder replaced by a plain file: the write cannot happen.
  std::filesystem::remove_all(assets());
  // With a plain file at the folder's path, opening anything beneath it fails with ENOTDIR, error
  // number 20, which is the text the answer is expected to carry.
  write_file(assets(), "not a folder");
  // The catalog key is valid, so this upload could have led to a "catalog-asset" record as well as
  // the "asset-metadata" one. Both are checked for absence below.
  const auto answer = upload({file_part(png_bytes()), text_part("catalogKey", "marrowbeckfern/banks/x.png")});
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(json_of(answer), (Json{{"error", "Not a directory (os error 20)"}}));
  std::filesystem::remove(assets());
  std::filesystem::create_directory(assets());
  EXPECT_TRUE(storage().list_resources("asset-metadata").value().empty());
  EXPECT_EQ(storage().get_resource("catalog-asset", "marrowbeckfern/banks/x.png").value(), std::nullopt);
}

// Covers encoded and plain traversal, and entries inside the folder that have an acceptable name
// but are not regular files.
TEST_F(Uploads, ServingNeverLeavesTheAssetsFolder) {
  // Files a traversal would reach: the database beside the folder, and one further out.
  ASSERT_TRUE(std::filesystem::exists(data_dir() / "tolvane-private.sqlite3"));
  write_file(host.app_data.path / "secret.png", "secret");
  // The link's own name passes the name check and its target can be read, so only the refusal to
  // follow links keeps the secret from being served.
  std::filesystem::create_symlink(host.app_data.path / "secret.png", assets() / "linked.png");
  std::filesystem::create_directory(assets() / "folder.png");
  // Opening a FIFO for reading normally blocks until a writer appears, so a server that opened the
  // entry without regard to its kind could hang on this request.
  ASSERT_EQ(::mkfifo((assets() / "pipe.png").c_str(), 0644), 0);

  struct Case {
    const char* path;
    int status;
  };
  // A single segment is decoded first and its name checked next, which gives 400 for dots alone,
  // slashes, backslashes (%5C), underscores, spaces and non-ASCII letters. A name that passes but
  // leads to no regular file gives 404, as does a path with more segments than the route takes.
  const Case cases[] = {
      {"/assets/..%2Ftolvane-private.sqlite3", 400},
      {"/assets/%2e%2e%2ftolvane-private.sqlite3", 400},
      {"/assets/%2E%2E", 400},
      {"/assets/..", 400},
      {"/assets/%2Fetc%2Fpasswd", 400},
      {"/assets/..%5Ctolvane-private.sqlite3", 400},
      {"/assets/a%5Cb.png", 400},
      {"/assets/bad_name.png", 400},
      {"/assets/with%20space.png", 400},
      {"/assets/%C3%A9.png", 400},
      {"/assets/../tolvane-private.sqlite3", 404},  // two segments: no route
      {"/assets//etc/passwd", 404},
      {"/assets/linked.png", 404},  // a symbolic link is not followed
      {"/assets/folder.png", 404},
      {"/assets/pipe.png", 404},
      {"/assets/absent.png", 404},
  };
  // The name consists of permitted characters, so it gets past the name check and must end as an
  // ordinary 404, not as a server error from the file system. Deleting the same name is answered
  // with 400 instead.
  const std::string too_long = std::string(252, 'a') + ".png";  // 256 bytes: no file can have the name
  EXPECT_EQ(get("/assets/" + too_long).status, 404);
  for (const auto& c : cases) {
    const auto answer = get(c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.body, "") << c.path;
  }
  // A lone FF byte cannot occur in UTF-8. This refusal carries a plain-text content type, unlike
  // the cases above, whose bodies are checked to be empty.
  EXPECT_EQ(get("/assets/%FF.png").header("Content-Type"), "text/plain; charset=utf-8") << "not UTF-8: plain-text 400";
}

TEST_F(Uploads, ServedTypeIsTheStoredTableTypeOrOctetStream) {
  write_file(assets() / "no-metadata.png", "x");
  write_file(assets() / "svg.png", "x");
  write_file(assets() / "upper.png", "x");
  write_file(assets() / "number.png", "x");
  write_file(assets() / "webp.png", "x");
  // Writing the records directly allows types that an upload would refuse or would store
  // differently, such as SVG, upper case or a number.
  auto direct = storage();
  ASSERT_TRUE(direct.upsert_resource("asset-metadata", "svg.png", std::nullopt, Json{{"contentType", "image/svg+xml"}}));
  ASSERT_TRUE(direct.upsert_resource("asset-metadata", "upper.png", std::nullopt, Json{{"contentType", "IMAGE/PNG"}}));
  ASSERT_TRUE(direct.upsert_resource("asset-metadata", "number.png", std::nullopt, Json{{"contentType", 7}}));
  ASSERT_TRUE(direct.upsert_resource("asset-metadata", "webp.png", std::nullopt, Json{{"contentType", "image/webp"}}));
  // The stored type must match an accepted one exactly. "IMAGE/PNG" is not folded to lower case
  // here, although an upload declaring it would be accepted, and a missing or non-text type also
  // falls back to application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {{"no-metadata.png", "application/octet-stream"},
                                                       {"svg.png", "application/octet-stream"},
                                                       {"upper.png", "application/octet-stream"},
                                                       {"number.png", "application/octet-stream"},
                                                       {"webp.png", "image/webp"}};
  for (const auto& [name, type] : cases) {
    const auto answer = get(std::string("/assets/") + name);
    EXPECT_EQ(answer.status, 200) << name;
    EXPECT_EQ(answer.header("Content-Type"), type) << name;
  }
}

TEST_F(Uploads, DeleteTouchesOnlySafeKeys) {
  // A real asset is needed because two cases below wrap its key in "sub/" and in a leading space.
  // If the server trimmed the key or kept just its last segment, this file would be deleted and
  // the final listing would show it.
  const std::string kept = uploaded({file_part(png_bytes())});
  write_file(host.app_data.path / "outside.png", "outside");
  struct Case {
    Json key;
    const char* error;
  };
  // A key that is blank or not text counts as missing, and any other unacceptable text is invalid.
  // The absolute path has its own case because joining it to a folder with std::filesystem's /
  // operator discards the folder.
  const Case cases[] = {
      {"../tolvane-private.sqlite3", "Invalid asset key."},
      {"../../outside.png", "Invalid asset key."},
      {(host.app_data.path / "outside.png").string(), "Invalid asset key."},
      {"..\\outside.png", "Invalid asset key."},
      {"sub/" + kept, "Invalid asset key."},
      {" " + kept, "Invalid asset key."},
      {"under_score.png", "Invalid asset key."},
      {std::string(252, 'a') + ".png", "Invalid asset key."},
      {"   ", "key is required."},
      {nullptr, "key is required."},
      {42, "key is required."},
  };
  for (const auto& c : cases) {
    const auto answer = delete_upload(c.key);
    EXPECT_EQ(answer.status, 400) << c.key;
    EXPECT_EQ(json_of(answer), (Json{{"error", c.error}})) << c.key;
  }
  // A body that is an array gets the same answer as an object without a key.
  const auto not_an_object = post_json("/api/app/uploads/delete", Json::array({kept}));
  EXPECT_EQ(json_of(not_an_object), (Json{{"error", "key is required."}}));
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "tolvane-private.sqlite3"));
  EXPECT_TRUE(std::filesystem::exists(host.app_data.path / "outside.png"));
  EXPECT_EQ(asset_files(), std::vector<std::string>{kept});
}

// Deletion accepts a symbolic link that GET refuses to serve, and it must act on the link itself.
TEST_F(Uploads, DeletingALinkRemovesTheLinkOnly) {
  write_file(host.app_data.path / "target.png", "target");
  std::filesystem::create_symlink(host.app_data.path / "target.png", assets() / "link.png");
  EXPECT_EQ(delete_upload("link.png").status, 200);
  // is_symlink examines the link without following it. exists would follow it, and would also be
  // false for a link left behind with its target gone.
  EXPECT_FALSE(std::filesystem::is_symlink(assets() / "link.png"));
  EXPECT_TRUE(std::filesystem::exists(host.app_data.path / "target.png"));
}

TEST_F(Uploads, TheAnswerUrlFollowsTheHostTheCallerUsed) {
  struct Case {
    const char* host_header;  // the request's own Host line, or none
    const char* address;
  };
  const Case cases[] = {
      {"Host: [fe80::1]:3584\r\n", "[fe80::1]:3584"},
      {"Host: office-mac.local:3584\r\n", "office-mac.local:3584"},
      {"Host: 192.168.1.20:3584\r\n", "192.168.1.20:3584"},
      {"Host: bad_host:3584\r\n", "127.0.0.1:3584"},
      {"Host: \r\n", "127.0.0.1:3584"},
      {nullptr, "127.0.0.1:3584"},
  };
  const std::string body = multipart_body({file_part(png_bytes())});
  for (const auto& c : cases) {
    // The request is put together by hand so that the Host line can be malformed, empty or left
    // out.
    std::string request = "POST /api/app/uploads/image HTTP/1.1\r\n";
    if (c.host_header) request += c.host_header;
    request += "Content-Type: multipart/form-data; boundary=" + std::string(form_boundary) + "\r\n" +
               device_header(host_device) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const auto answer = send(request);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json upload = json_of(answer)["upload"];
    EXPECT_EQ(upload.value("url", ""), "http://" + std::string(c.address) + "/assets/" + upload.value("key", ""))
        << (c.host_header ? c.host_header : "no Host");
  }
}

}  // namespace
}  // namespace tolvane::private_server
