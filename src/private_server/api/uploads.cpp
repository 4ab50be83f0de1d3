// POST /api/app/uploads/image: stores an uploaded image under a new asset key.
#include "private_server/api/uploads.hpp"

#include <array>
#include <optional>
#include <utility>

#include "private_server/api/asset_files.hpp"
#include "private_server/api/asset_urls.hpp"
#include "private_server/api/catalog_assets.hpp"
#include "private_server/api/multipart_form.hpp"
#include "private_server/api/workstation_gate.hpp"
#include "private_server/api/records.hpp"
#include "support/text.hpp"
#include "support/uuid.hpp"

namespace tolvane::private_server {

namespace {

// Takes images in through a multipart form, keeps the bytes as files in the assets folder and
// their content types as database records, and serves or deletes them by asset key. The table of
// image types ties the two directions together: an upload must match a row, whose extension ends
// the new key and whose content type is stored, and get_asset sends a stored type only if it is
// still in the table. The upload handler checks the form's boundary before the workstation gate,
// then parses the body once the caller is confirmed.
struct ImageType {
  std::string_view content_type;
  std::string_view extension;
};

// The images the host keeps; the first row that matches wins.
constexpr std::array<ImageType, 5> image_types = {{{"image/png", "png"},
                                                   {"image/jpeg", "jpg"},
                                                   {"image/webp", "webp"},
                                                   {"image/gif", "gif"},
                                                   {"image/bmp", "bmp"}}};

// The table row of a declared content type: parameters dropped, white space trimmed,
// letter case ignored.
std::optional<ImageType> image_type_of(const std::optional<std::string>& declared) {
  if (!declared) return std::nullopt;
  // Without a semicolon find gives npos and substr keeps the whole text. "Image/PNG; x=1" is cut
  // to "Image/PNG", which matches the png row.
  const std::string_view essence =
      support::trim_unicode_whitespace(std::string_view(*declared).substr(0, declared->find(';')));
  for (const ImageType& type : image_types) {
    if (support::ascii_iequals(essence, type.content_type)) return type;
  }
  return std::nullopt;
}

// Compares exactly, unlike image_type_of, because uploads store the table's own spelling and not
// the one the client declared.
bool is_listed_content_type(std::string_view content_type) {
  for (const ImageType& type : image_types) {
    if (content_type == type.content_type) return true;
  }
  return false;
}

// What an upload form carried; a later part of the same name replaces an earlier one.
struct UploadForm {
  std::optional<FormPart> file;
  std::optional<std::string> catalog_key;
  // Set only by a part whose content is exactly "true"; "True" or "1" leaves it false, and a later
  // part with other content clears it again.
  bool metadata_only = false;
};

Result<UploadForm> read_upload_form(std::string_view body, std::string_view boundary) {
  auto parts = parse_multipart_form(body, boundary);
  if (!parts) return std::unexpected(std::move(parts.error()));
  UploadForm form;
  for (FormPart& part : *parts) {
    if (!part.name) continue;
    // The part is moved from here, name included, so the name tests must stay one else-if chain: a
    // separate if afterwards would read a moved-from name.
    if (*part.name == "file") form.file = std::move(part);
    else if (*part.name == "catalogKey") form.catalog_key = support::lossy_utf8(part.content);
    else if (*part.name == "metadataOnly") form.metadata_only = part.content == "true";
  }
  return form;
}

Answer bare_status(int status) { return Answer{status, "", "", {}}; }

}  // namespace

HandlerResult upload_image(const ApiState& state, const Headers& headers, std::string_view boundary,
                           const Result<std::string>& body) {
  // Stays empty both when the body could not be read and when it does not parse, so both cases
  // share one 400 answer and their own error texts are dropped.
  std::optional<UploadForm> form;
  if (body) {
    if (auto read = read_upload_form(*body, boundary)) form = std::move(*read);
  }
  if (!form) return api_error(400, "Error parsing `multipart/form-data` request");

  // Answered ahead of the catalog key and file checks, so a metadata request needs no file and
  // stores nothing.
  if (form->metadata_only) {
    // The host never measures images; the template creator handles the unknown size.
    return support::Json{{"metadata", {{"dpiX", nullptr}, {"dpiY", nullptr}, {"height", nullptr}, {"width", nullptr}}}};
  }
  // This and the next two checks come before the first write, so a refused upload leaves neither a
  // file nor a record behind.
  if (form->catalog_key && !is_catalog_key(*form->catalog_key)) return api_error(400, "Invalid catalog asset key.");
  if (!form->file) return api_error(400, "file is required.");
  const auto type = image_type_of(form->file->content_type);
  if (!type) return api_error(415, "Only PNG, JPEG, WebP, GIF, and BMP images can be uploaded.");

  // A fresh UUID per upload means a new image does not overwrite an earlier one; an image/jpeg
  // upload gets a key of the form "<uuid>.jpg".
  const std::string key = support::new_uuid_v4() + "." + std::string(type->extension);
  // The file goes first, so no record is made for a key whose file could not be written.
  if (auto written = write_asset_file(state.assets_folder, key, form->file->content); !written) {
    return api_error(500, written.error());
  }
  const std::string content_type(type->content_type);
  if (auto stored = state.database.upsert_resource("asset-metadata", key, std::nullopt,
                                                   support::Json{{"contentType", content_type}});
      !stored) {
    return api_error(500, stored.error());
  }
  if (form->catalog_key) {
    // The catalog entry is a pointer from the fixed catalog key to the asset key. Uploading again
    // for the same catalog key makes it name the new file.
    if (auto stored = state.database.upsert_resource("catalog-asset", *form->catalog_key, std::nullopt,
                                                     support::Json{{"contentType", content_type}, {"key", key}});
        !stored) {
      return api_error(500, stored.error());
    }
  }
  // The URL depends on this request's headers and is only answered; what the records hold is the
  // key.
  return support::Json{{"upload", {{"key", key}, {"url", request_asset_url(headers, key)}}}};
}

namespace {

Answer not_a_form() {
  return Answer{400, "text/plain; charset=utf-8", "Invalid `boundary` for `multipart/form-data` request", {}};
}

}  // namespace

Handler upload_image_handler() {
  Handler handler = gated(BodyInput::raw, [](RequestInputs&& in) -> std::expected<ConfirmedBody, Answer> {
    auto boundary = multipart_boundary(in.headers.get("content-type").value_or(""));
    if (!boundary) return std::unexpected(not_a_form());
    // The body runs later, when the inputs are gone, so it must own everything it uses. The caller
    // is ignored because storing an image needs nothing from it.
    return ConfirmedBody([state = std::move(in.state), headers = std::move(in.headers), boundary = std::move(*boundary),
                          body = std::move(in.raw_body)](AdmittedCaller) { return upload_image(state, headers, boundary, body); });
  });
  // Not being a form is told before the gate, as the framework would.
  handler.admit = [gate = std::move(handler.admit)](const RequestInputs& in) -> std::optional<Answer> {
    if (!multipart_boundary(in.headers.get("content-type").value_or(""))) return not_a_form();
    // Keeps the gate's early check, which the new admit replaces in the handler. Without this call
    // a caller the gate refuses would get past admission and have its body read.
    return gate(in);
  };
  return handler;
}

HandlerResult delete_upload(const ApiState& state, support::Json body) {
  auto key = string_field(body, "key");
  if (!key) return std::unexpected(std::move(key.error()));
  if (!is_safe_asset_key(*key) || key->size() > max_file_name_bytes) return api_error(400, "Invalid asset key.");
  // The file is removed before its metadata, so when removal fails the record still describes the
  // file that remains.
  if (auto removed = remove_asset_file(state.assets_folder, *key); !removed) return api_error(500, removed.error());
  if (auto deleted = state.database.delete_resource("asset-metadata", *key); !deleted) {
    return api_error(500, deleted.error());
  }
  return support::Json{{"ok", true}};
}

Answer get_asset(const ApiState& state, std::string file_name) {
  // Every failure here is a bare status, never the JSON error body.
  try {
    if (!is_safe_asset_key(file_name)) return bare_status(400);
    // Longer than the file system allows a name: no such file can exist.
    if (file_name.size() > max_file_name_bytes) return bare_status(404);
    auto bytes = read_asset_file(state.assets_folder, file_name);
    if (!bytes) return bare_status(500);
    // Two levels: the outer result fails when reading goes wrong, while an empty inner optional
    // means there is no such file.
    if (!*bytes) return bare_status(404);
    // The fallback whenever metadata is missing, unreadable, malformed or names an unlisted type.
    // A failed lookup therefore does not fail the request; the bytes are still sent.
    std::string content_type = "application/octet-stream";
    const auto metadata = state.database.get_resource("asset-metadata", file_name);
    if (metadata && *metadata && (*metadata)->is_object()) {
      const auto declared = (*metadata)->find("contentType");
      if (declared != (*metadata)->end() && declared->is_string() &&
          is_listed_content_type(declared->get_ref<const std::string&>())) {
        content_type = declared->get<std::string>();
      }
    }
    // nosniff holds browsers to the content type chosen above, and the policy keeps a file opened
    // as a page from loading other resources.
    return Answer{200,
                  std::move(content_type),
                  std::move(**bytes),
                  {{"X-Content-Type-Options", "nosniff"},
                   {"Content-Security-Policy", "default-src 'none'"},
                   {"Content-Disposition", "inline"}}};
  } catch (...) {
    return bare_status(500);
  }
}

}  // namespace tolvane::private_server
