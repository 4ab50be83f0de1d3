// Fetches the updater's files over verified HTTPS.
#include "shell/update/https_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tolvane::shell::update {

namespace {

// Fetches over HTTPS with libcurl, either into a bounded string or piece by piece into a caller's
// sink. Both public fetches take a handle prepared by open_request, add their own write callback
// and block in curl_easy_perform. The callbacks run inside that call and leave flags in a target
// struct on the caller's stack. The flags are read before the curl result, since curl reports a
// refused write only as a general failure. The handle is freed on every return path.
struct CurlHandle {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlHandle>;

Result<Curl> open_request(const std::string& url, const FetchSettings& settings) {
  // libcurl's global setup has to come before any handle is made, and call_once holds back
  // concurrent first requests until it is done.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Curl curl(curl_easy_init());
  if (!curl) return fail("Unable to start a network request.");
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Only HTTPS, also after redirects, and never without checking who answers.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  // An HTTPS answer that redirects to a plain http address fails the transfer instead of being
  // followed.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // A CA file takes the place of libcurl's default bundle.
  if (!settings.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, settings.connect_timeout_seconds);
  // Together with the next option this aborts once the speed stays below 1 byte per second for the
  // stall time. Total time has no limit, so a slow but moving download continues.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, settings.stall_timeout_seconds);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.user_agent.c_str());
  return curl;
}

std::string transfer_error(CURLcode code, const char* detail) {
  std::string text = detail && *detail ? detail : curl_easy_strerror(code);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct TextTarget {
  std::string* body;
  size_t max_bytes;
  bool too_large = false;
};

size_t write_text(char* data, size_t, size_t length, void* user) {
  auto* target = static_cast<TextTarget*>(user);
  // A chunk that would pass the limit is refused whole. Returning less than `length` makes curl
  // stop the transfer.
  if (target->body->size() + length > target->max_bytes) {
    target->too_large = true;
    return 0;
  }
  target->body->append(data, length);
  return length;
}

struct StreamTarget {
  CURL* curl;
  const DownloadSink* sink;
  bool started = false;
  bool aborted = false;
};

void start_stream(StreamTarget& target) {
  if (target.started) return;
  target.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(target.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // curl gives -1 when the server announced no length; the sink then gets an empty optional.
  target.sink->on_start(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
}

size_t write_stream(char* data, size_t, size_t length, void* user) {
  auto* target = static_cast<StreamTarget*>(user);
  long status = 0;
  curl_easy_getinfo(target->curl, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the bytes as consumed lets the transfer end normally, so fetch_stream can answer the
  // error status.
  if (status < 200 || status >= 300) return length;  // an error page: read and drop
  start_stream(*target);
  if (!target->sink->on_data(data, length)) {
    target->aborted = true;
    return 0;
  }
  return length;
}

}  // namespace

Result<TextAnswer> fetch_text(const std::string& url, const FetchSettings& settings, size_t max_bytes) {
  auto curl = open_request(url, settings);
  if (!curl) return fail(curl.error());
  TextAnswer answer;
  TextTarget target{&answer.body, max_bytes};
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl->get(), CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl->get(), CURLOPT_WRITEFUNCTION, write_text);
  curl_easy_setopt(curl->get(), CURLOPT_WRITEDATA, &target);
  const CURLcode code = curl_easy_perform(curl->get());
  if (target.too_large) return fail("the answer is larger than " + std::to_string(max_bytes) + " bytes");
  if (code != CURLE_OK) return fail(transfer_error(code, detail));
  curl_easy_getinfo(curl->get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

Result<long> fetch_stream(const std::string& url, const FetchSettings& settings, const DownloadSink& sink) {
  auto curl = open_request(url, settings);
  if (!curl) return fail(curl.error());
  StreamTarget target{curl->get(), &sink};
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl->get(), CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl->get(), CURLOPT_WRITEFUNCTION, write_stream);
  curl_easy_setopt(curl->get(), CURLOPT_WRITEDATA, &target);
  const CURLcode code = curl_easy_perform(curl->get());
  if (target.aborted) return fail("the download was stopped");
  if (code != CURLE_OK) return fail(transfer_error(code, detail));
  long status = 0;
  curl_easy_getinfo(curl->get(), CURLINFO_RESPONSE_CODE, &status);
  // curl makes no write call for an empty body, so on_start is still due here; after a normal body
  // the `started` flag makes this do nothing.
  if (status >= 200 && status < 300) start_stream(target);  // an empty file still starts
  return status;
}

}  // namespace tolvane::shell::update
