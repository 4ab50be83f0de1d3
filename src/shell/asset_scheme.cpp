// Serves the embedded front end to the web view under tolvane://localhost.
#include "shell/asset_scheme.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace tolvane::shell {

namespace {

// Answers the web view's requests under the app's scheme from a table of embedded files.
// Registration gives WebKit a small heap object that views the table; it comes back to the request
// callback as its data pointer and is deleted by the function registered beside it. A request
// passes the origin check, then the path lookup, and ends in either a not-found error or a 200
// response.
struct SchemeTable {
  std::span<const EmbeddedAsset> assets;
};

std::string app_url_prefix() { return std::string(app_scheme) + "://" + std::string(app_host) + "/"; }

void finish_not_found(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* table = static_cast<const SchemeTable*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_url(uri ? uri : "")) {
    finish_not_found(request, "Only tolvane://localhost/ is served.");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = lookup_asset(table->assets, path ? path : "/");
  if (!asset) {
    // The lookup tries index.html last, so this is reached only when that file too is missing or
    // does not inflate.
    finish_not_found(request, "No such file in the application.");
    return;
  }

  // WebKit does not decode Content-Encoding on custom schemes: answer plain bytes.
  auto* bytes = new std::string(std::move(asset->bytes));
  // The GBytes borrows the string's buffer without a copy, so the string lives on the heap and is
  // deleted with the last reference, which may be after this function returns.
  GBytes* body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer owned) { delete static_cast<std::string*>(owned); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->mime_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace

bool is_app_url(std::string_view url) {
  const std::string prefix = app_url_prefix();
  return url.starts_with(prefix) || url == std::string_view(prefix).substr(0, prefix.size() - 1);
}

void register_asset_scheme(_WebKitWebContext* context, std::span<const EmbeddedAsset> assets) {
  const std::string scheme(app_scheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve, new SchemeTable{assets},
      [](gpointer data) { delete static_cast<SchemeTable*>(data); });
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              scheme.c_str());
}

}  // namespace tolvane::shell
