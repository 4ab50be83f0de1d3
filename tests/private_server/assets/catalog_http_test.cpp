/*
 * Tests over HTTP how the Private host stores and finds catalog images, and who may ask for them.
 * An upload that carries a catalog key leaves an image file and a catalog-asset record naming that
 * file; a lookup goes from the catalog key through the record to the file and answers an address
 * for it. The readiness tests write banks and templates, then ask whether the images they point at
 * are held here. Catalog sets the host up before the test body runs, while the last test uses the
 * bare AssetsHost because it starts from a host that is not activated.
 */
#include <fstream>

#include "private_server/assets/assets_host.hpp"
#include "private_server/database/listed_values.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

// Lookups and uploads refuse a key with this same body, and the tests compare it whole, so an
// added member would fail them too.
const Json bad_catalog_key = {{"error", "Invalid catalog asset key."}};
constexpr const char* bank_key = "marrowbeckfern/banks/harbour.png";

// The key goes into the query as it stands, without escaping, so a test can send sequences such as
// %2E%2E or a plus sign exactly as written.
std::string lookup_path(std::string_view key) { return "/api/private/catalog-asset?key=" + std::string(key); }

struct Catalog : AssetsHost {
  void SetUp() override { set_up(); }

  // Expects success, so it suits only keys the host accepts; a refused key has to be requested
  // with get_as to see its status.
  Json lookup(std::string_view key) {
    const auto answer = get_as(lookup_path(key));
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json_of(answer);
  }
  bool ready() {
    const auto answer = get_as("/api/private/catalog-status");
    EXPECT_EQ(answer.status, 200) << answer.body;
    // A missing member reads as false, so a test that expects false cannot tell it from a real
    // "not ready".
    return json_of(answer).value("ready", false);
  }
  // Replaces every bank and template with the given records.
  void store_catalog(const std::vector<Json>& banks, const std::vector<Json>& templates) {
    // Works on the database directly, which lets a test store records without going through the
    // endpoints. A failed ASSERT here leaves only this helper, and the calling test runs on.
    auto direct = storage();
    for (const char* type : {"bank", "template"}) {
      // The list is taken in full before the first deletion, so the loop does not walk a listing
      // that it is changing.
      const auto stored = listed_values(direct.list_resources(type).value());
    for (const auto& record : stored) {
        ASSERT_TRUE(direct.delete_resource(type, record.value("id", "")));
      }
    }
    for (const auto& bank : banks) ASSERT_TRUE(direct.upsert_resource("bank", bank.value("id", ""), std::nullopt, bank));
    for (const auto& record : templates) {
      // The parent mirrors the record's own bankId; a template without one is stored with no
      // parent rather than with an empty one.
      const auto parent = record.contains("bankId") ? std::optional<std::string>(record.value("bankId", "")) : std::nullopt;
      ASSERT_TRUE(direct.upsert_resource("template", record.value("id", ""), parent, record));
    }
  }
};

// The device is one the gate would answer with 403, so a 400 shows that the query is checked
// first. The cases cover no key, two keys and a name in the wrong case; the refusal is plain text,
// unlike the JSON for a malformed key.
TEST_F(Catalog, AQueryWithoutExactlyOneKeyIsRefusedBeforeTheGate) {
  for (const char* query : {"", "?", "?other=1", "?key=a&key=b", "?Key=marrowbeckfern/banks/x.png"}) {
    const auto answer = get(std::string("/api/private/catalog-asset") + query, device_header("mac-NOBODY"));
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << query;
  }
}

TEST_F(Catalog, OnlyKeysUnderTheCatalogPrefixesAreLookedUp) {
  // The empty key does count as one key, so it gets past the query check and is refused here as
  // JSON. The others miss a prefix by host, case, singular form or leading slash, or climb out of
  // it with dots, plain or percent-encoded.
  const char* refused[] = {"",
                           "other/banks/x.png",
                           "MARROWBECKFERN/banks/x.png",
                           "marrowbeckfern/bank/x.png",
                           "/marrowbeckfern/banks/x.png",
                           "marrowbeckfern/banks/../../x.png",
                           "marrowbeckfern/cheques/%2E%2E/x.png"};
  for (const char* key : refused) {
    const auto answer = get_as(lookup_path(key));
    EXPECT_EQ(answer.status, 400) << key;
    EXPECT_EQ(json_of(answer), bad_catalog_key) << key;
  }
  // A bare prefix and a name with escaped characters are acceptable keys: the answer is a normal
  // "not found", not a refusal.
  for (const char* key : {"marrowbeckfern/banks/", "marrowbeckfern/cheques/a%20b+c.png", "marrowbeckfern/cheque-templates/x"}) {
    EXPECT_EQ(lookup(key), (Json{{"found", false}})) << key;
  }
  // Keys are capped at 255 bytes, as asset keys are, for lookups and uploads alike.
  const std::string prefix = "marrowbeckfern/banks/";
  // The prefix has 21 characters, so 234 fillers make exactly 255 bytes, the longest accepted key;
  // one more "k" gives 256 and is refused.
  const std::string longest = prefix + std::string(255 - prefix.size(), 'k');
  EXPECT_EQ(lookup(longest), (Json{{"found", false}}));
  for (const std::string& key : {longest + "k", prefix + std::string(5000, 'k')}) {
    const auto looked_up = get_as(lookup_path(key));
    EXPECT_EQ(looked_up.status, 400) << key.size();
    EXPECT_EQ(json_of(looked_up), bad_catalog_key) << key.size();
    const auto stored = upload({file_part(png_bytes()), text_part("catalogKey", key)});
    EXPECT_EQ(stored.status, 400) << key.size();
    EXPECT_EQ(json_of(stored), bad_catalog_key) << key.size();
    // The refusal must come before anything is recorded, or an unusable key would stay in the
    // database.
    EXPECT_EQ(storage().get_resource("catalog-asset", key).value(), std::nullopt);
  }
  EXPECT_EQ(asset_files(), std::vector<std::string>{}) << "a refused upload writes no file";
}

TEST_F(Catalog, ALookupFindsTheLatestCopyWhileItsFileIsThere) {
  EXPECT_EQ(lookup(bank_key), (Json{{"found", false}}));

  // The differing character passed to png_bytes tells the two uploads apart; both go under the
  // same catalog key.
  const std::string first = uploaded({file_part(png_bytes('1')), text_part("catalogKey", bank_key)});
  // The record is stored under the catalog key and its "key" member holds the name of the file in
  // the asset folder, two different keys that are easy to mix up.
  EXPECT_EQ(storage().get_resource("catalog-asset", bank_key).value(),
            (Json{{"contentType", "image/png"}, {"key", first}}));
  EXPECT_EQ(lookup(bank_key),
            (Json{{"found", true}, {"upload", {{"key", first}, {"url", "http://127.0.0.1/assets/" + first}}}}));

  // A second upload under the same catalog key repoints the record to the new file and leaves the
  // first file where it was.
  const std::string second = uploaded({file_part(png_bytes('2'), "image/jpeg"), text_part("catalogKey", bank_key)});
  EXPECT_EQ(lookup(bank_key)["upload"]["key"], second);
  EXPECT_TRUE(std::filesystem::exists(assets() / first)) << "the earlier copy stays";

  EXPECT_EQ(delete_upload(second).status, 200);
  // There is no falling back to the first copy, although its file still exists: the record names
  // only the second, and the lookup checks that this file is present.
  EXPECT_EQ(lookup(bank_key), (Json{{"found", false}}));
  EXPECT_TRUE(storage().get_resource("catalog-asset", bank_key).value()) << "the record outlives its file";
}

TEST_F(Catalog, ALookupAnswersTheAddressOfItsOwnCaller) {
  // Uploaded through one address, looked up through another.
  const std::string key = uploaded({file_part(png_bytes()), text_part("catalogKey", bank_key)});
  // Written out by hand to choose the Host header. The address in the answer is built from it,
  // port included, so a caller gets a link it can reach by the same route it used.
  const auto answer = send("GET " + lookup_path(bank_key) + " HTTP/1.1\r\nHost: [::1]:3584\r\n" +
                           device_header(host_device) + "\r\n");
  EXPECT_EQ(json_of(answer)["upload"]["url"], "http://[::1]:3584/assets/" + key);
}

TEST_F(Catalog, ARecordNamingNoUsableFileIsNotFound) {
  // The target really exists, so the "../outside.png" and link.png records must be turned down for
  // where they lead and not for a missing file.
  std::ofstream(host.app_data.path / "outside.png") << "outside";
  std::filesystem::create_symlink(host.app_data.path / "outside.png", assets() / "link.png");
  // Each record is broken in one way: no key, a key that is a number, a path out of the folder, a
  // link out of it, and a file that is not there.
  const std::pair<const char*, Json> records[] = {
      {"marrowbeckfern/banks/no-key.png", Json{{"contentType", "image/png"}}},
      {"marrowbeckfern/banks/number.png", Json{{"contentType", "image/png"}, {"key", 7}}},
      {"marrowbeckfern/banks/escape.png", Json{{"contentType", "image/png"}, {"key", "../outside.png"}}},
      {"marrowbeckfern/banks/link.png", Json{{"contentType", "image/png"}, {"key", "link.png"}}},
      {"marrowbeckfern/banks/missing.png", Json{{"contentType", "image/png"}, {"key", "missing.png"}}},
  };
  auto direct = storage();
  for (const auto& [key, record] : records) {
    // Written straight to the database, since these are records an upload would not be expected to
    // produce.
    ASSERT_TRUE(direct.upsert_resource("catalog-asset", key, std::nullopt, record));
    EXPECT_EQ(lookup(key), (Json{{"found", false}})) << key;
  }
}

TEST_F(Catalog, StatusIsReadyOnlyWhenEveryKeyedImageIsHere) {
  const std::string logo = uploaded({file_part(png_bytes('L'))});
  const std::string image = uploaded({file_part(png_bytes('I'), "image/jpeg")});
  const std::string original = uploaded({file_part(png_bytes('O'))});
  // Uploaded and then deleted, so its name has the form of a real upload and only the file is
  // gone.
  const std::string removed = uploaded({file_part(png_bytes('R'))});
  ASSERT_EQ(delete_upload(removed).status, 200);
  // The host part differs from the address the test talks to, yet these images count as present:
  // what matters is the file named after /assets/.
  const auto here = [](const std::string& key) { return "http://192.168.1.20:3584/assets/" + key; };
  const std::string remote = "https://catalog.example/marrowbeckfern/x.png";

  const Json bank = {{"id", "b1"}, {"logoKey", "marrowbeckfern/banks/b1.png"}, {"logoUrl", here(logo)}};
  const Json template_ = {{"id", "t1"},
                          {"bankId", "b1"},
                          {"imageKey", "marrowbeckfern/cheque-templates/t1.jpg"},
                          {"imageUrl", here(image)},
                          {"originalImageKey", "marrowbeckfern/cheques/t1.png"},
                          {"originalImageUrl", here(original)}};
  // Takes the record by value, so bank and template_ stay intact and calls can be nested. A null
  // value removes the member instead of storing null; with(bank, "logoKey", nullptr) is a bank
  // with no logoKey at all.
  const auto with = [](Json record, const char* member, Json value) {
    if (value.is_null()) record.erase(member);
    else record[member] = std::move(value);
    return record;
  };

  struct Case {
    const char* label;
    std::vector<Json> banks;
    std::vector<Json> templates;
    bool ready;
  };
  // Readiness needs at least one bank and one template, and an image here for each key that is
  // text. With the logo at the remote address, a missing key or the number 5 still gives ready,
  // but an empty text key gives not ready.
  const Case cases[] = {
      {"nothing", {}, {}, false},
      {"banks without templates", {bank}, {}, false},
      {"templates without banks", {}, {template_}, false},
      {"every image here", {bank}, {template_}, true},
      {"a user bank with an uploaded logo and no key", {with(bank, "logoKey", nullptr)}, {template_}, true},
      {"a bank without a logo key keeps any address", {with(with(bank, "logoKey", nullptr), "logoUrl", remote)}, {template_}, true},
      {"a logo key that is not text names no image", {with(with(bank, "logoKey", 5), "logoUrl", remote)}, {template_}, true},
      {"an empty logo key still expects an image", {with(with(bank, "logoKey", ""), "logoUrl", remote)}, {template_}, false},
      {"a logo still at the remote service", {with(bank, "logoUrl", remote)}, {template_}, false},
      {"a logo without its address", {with(bank, "logoUrl", nullptr)}, {template_}, false},
      {"a logo whose file was deleted", {with(bank, "logoUrl", here(removed))}, {template_}, false},
      {"an image still at the remote service", {bank}, {with(template_, "imageUrl", remote)}, false},
      {"an image whose file was deleted", {bank}, {with(template_, "imageUrl", here(removed))}, false},
      {"an image address with a query", {bank}, {with(template_, "imageUrl", here(image) + "?v=2")}, false},
      {"an image address leaving the folder", {bank}, {with(template_, "imageUrl", "http://h/assets/../tolvane-private.sqlite3")}, false},
      {"no original key: judged by the image alone",
       {bank},
       {with(with(template_, "originalImageKey", nullptr), "originalImageUrl", remote)},
       true},
      {"an original still at the remote service", {bank}, {with(template_, "originalImageUrl", remote)}, false},
      {"a template of no bank counts too", {bank}, {template_, with(with(template_, "id", "t2"), "bankId", nullptr)}, true},
      {"one bad template of two", {bank}, {template_, with(with(template_, "id", "t2"), "imageUrl", remote)}, false},
  };
  for (const auto& c : cases) {
    // Replaces what the previous case stored, so the order of the cases does not matter; the
    // uploaded files are shared by them all and stay unchanged.
    store_catalog(c.banks, c.templates);
    EXPECT_EQ(ready(), c.ready) << c.label;
  }
}

TEST_F(Catalog, ASyncedCatalogIsReady) {
  // As the catalog sync does it: images copied under their catalog keys, then the set-up
  // with addresses that point at the host.
  const std::string logo = uploaded({file_part(png_bytes('L')), text_part("catalogKey", bank_key)});
  const std::string image =
      uploaded({file_part(png_bytes('I'), "image/jpeg"), text_part("catalogKey", "marrowbeckfern/cheque-templates/s.jpg")});
  // Images alone are not enough, as no bank or template is stored yet.
  EXPECT_FALSE(ready());
  // The logo address is the one the lookup answered and the image address is put together by hand
  // with a port; both forms must be recognised as files of this host.
  set_up(Json::array({{{"id", "b1"}, {"logoKey", bank_key}, {"logoUrl", lookup(bank_key)["upload"]["url"]}}}),
         Json::array({{{"id", "t1"},
                       {"bankId", "b1"},
                       {"imageKey", "marrowbeckfern/cheque-templates/s.jpg"},
                       {"imageUrl", "http://127.0.0.1:3584/assets/" + image}}}));
  EXPECT_TRUE(ready());
  EXPECT_EQ(delete_upload(logo).status, 200);
  // Readiness follows the files as they are now: deleting the logo undoes it although the bank
  // record has not changed.
  EXPECT_FALSE(ready());
}

// Who may use the upload and catalog endpoints; the file route has no gate.
TEST_F(AssetsHost, OnlyTheHostAndPairedWorkstationsPassTheGate) {
  const Json not_activated = {{"code", "registration_invalid"}, {"error", "Private host is not activated."}};
  const Json not_paired = {{"code", "registration_invalid"}, {"error", "This workstation is not paired with the Private host."}};
  const Json removed = {{"code", "registration_invalid"}, {"error", "This workstation has been removed from the Private host."}};
  // Builds the same four requests for a given device, so the loops below differ only in who is
  // asking. The delete names a.png, which this test does not store, and an admitted caller still
  // gets 200.
  const auto requests = [&](std::string_view device) {
    const std::string headers = device_header(device);
    const std::string form = multipart_body({file_part(png_bytes())});
    return std::vector<std::pair<std::string, std::string>>{
        {"upload", body_request("POST", "/api/app/uploads/image",
                                "multipart/form-data; boundary=" + std::string(form_boundary), form, headers)},
        {"delete", body_request("POST", "/api/app/uploads/delete", "application/json", R"({"key":"a.png"})", headers)},
        {"status", get_request("/api/private/catalog-status", headers)},
        {"lookup", get_request(lookup_path(bank_key), headers)},
    };
  };

  // Even the host's own device is refused with 401 until set-up has run.
  for (const auto& [route, request] : requests(host_device)) {
    const auto answer = send(request);
    EXPECT_EQ(answer.status, 401) << "before set-up: " << route;
    EXPECT_EQ(json_of(answer), not_activated) << route;
  }
  EXPECT_TRUE(asset_files().empty());

  set_up();
  auto direct = storage();
  // Pairing is skipped by writing the workstation records directly; only the status separates the
  // admitted device from the removed one.
  ASSERT_TRUE(direct.upsert_resource("workstation", "mac-PAIRED", std::nullopt,
                                     Json{{"deviceId", "mac-PAIRED"}, {"status", "active"}}));
  ASSERT_TRUE(direct.upsert_resource("workstation", "mac-REVOKED", std::nullopt,
                                     Json{{"deviceId", "mac-REVOKED"}, {"status", "revoked"}}));
  // A null refusal means the body is not compared. An empty device is treated like an unknown one,
  // while a revoked one gets its own message.
  const std::tuple<const char*, int, Json> callers[] = {
      {host_device, 200, nullptr},
      {"mac-PAIRED", 200, nullptr},
      {"mac-NOBODY", 403, not_paired},
      {"mac-REVOKED", 403, removed},
      {"", 403, not_paired},
  };
  for (const auto& [device, status, refusal] : callers) {
    for (const auto& [route, request] : requests(device)) {
      const auto answer = send(request);
      EXPECT_EQ(answer.status, status) << device << " " << route << ": " << answer.body;
      if (!refusal.is_null()) {
        EXPECT_EQ(json_of(answer), refusal) << device << " " << route;
      }
    }
  }
  // The host and mac-PAIRED upload once each, which makes two; a third file would mean that a
  // refused caller's upload was stored.
  EXPECT_EQ(asset_files().size(), 2u) << "one stored upload per admitted caller";
}

}  // namespace
}  // namespace tolvane::private_server
