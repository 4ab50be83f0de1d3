#include "private_server/api/stored_answers.hpp"

#include "private_server/api/asset_urls.hpp"

namespace tolvane::private_server {

std::string record_answer_text(const StoredRecord& record, const Headers& headers) {
  // An asset URL member holds "/assets/" in its text (the writer never escapes "/"), so a
  // record without it is answered exactly as it is stored.
  if (record.text.find("/assets/") == std::string::npos) return record.text;
  auto payload = support::parse_json(record.text);
  if (!payload) return record.text;  // the store refuses such rows before they get here
  rewrite_asset_urls(*payload, headers);
  return support::to_compact_json(*payload);
}

namespace {

const std::string& remembered_text(const StoredRecord& record, const Headers& headers,
                                   std::shared_ptr<const std::string>& holder) {
  if (record.text.find("/assets/") == std::string::npos) return record.text;
  holder = record.remembered<std::string>("answer for " + asset_host_address(headers),
                                          [&] { return record_answer_text(record, headers); });
  return *holder;
}

}  // namespace

void append_record_array(std::string& out, const StoredRecords& records, const Headers& headers, bool remember) {
  out += '[';
  std::shared_ptr<const std::string> holder;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    if (remember) out += remembered_text(*records[i], headers, holder);
    else out += record_answer_text(*records[i], headers);
  }
  out += ']';
}

void append_record_array(std::string& out, const std::vector<const StoredRecord*>& records, const Headers& headers) {
  out += '[';
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    out += record_answer_text(*records[i], headers);
  }
  out += ']';
}

void append_member(std::string& out, std::string_view key, const support::Json& value) {
  out += support::to_compact_json(support::Json(std::string(key)));
  out += ':';
  out += support::to_compact_json(value);
}

}  // namespace tolvane::private_server
