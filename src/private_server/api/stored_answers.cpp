// List answers written from stored record texts, without parsing unchanged records.
#include "private_server/api/stored_answers.hpp"

#include "private_server/api/asset_urls.hpp"

namespace tolvane::private_server {

namespace {

// An asset URL member holds "/assets/" in its text (the writer never escapes "/"), so a
// record without it is answered exactly as it is stored.
bool names_assets(const StoredRecord& record) { return record.text.find("/assets/") != std::string::npos; }

// `{"<member>":[` as the JSON writer writes it.
std::string list_opening(std::string_view member) {
  return "{" + support::to_compact_json(support::Json(std::string(member))) + ":[";
}

}  // namespace

std::string record_answer_text(const StoredRecord& record, const Headers& headers) {
  if (!names_assets(record)) return record.text;
  auto payload = support::parse_json(record.text);
  if (!payload) return record.text;  // the store refuses such rows before they get here
  rewrite_asset_urls(*payload, headers);
  return support::to_compact_json(*payload);
}

void append_record_array(std::string& out, const std::vector<std::shared_ptr<const StoredRecord>>& records,
                         const Headers& headers) {
  out += '[';
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    out += record_answer_text(*records[i], headers);
  }
  out += ']';
}

std::shared_ptr<const std::string> whole_list_answer(const StoredList& list, std::string_view member,
                                                     const Headers& headers) {
  const std::string name = "answer for " + asset_host_address(headers);
  return list.memo.remembered<std::string>(name, [&] {
    std::string out = list_opening(member);
    for (size_t i = 0; i < list.records.size(); ++i) {
      const StoredRecord& record = *list.records[i];
      if (i) out += ',';
      // A record's own rewritten text outlives this list, for the next write's list.
      if (names_assets(record)) out += *record.memo.remembered<std::string>(name, [&] {
        return record_answer_text(record, headers);
      });
      else out += record.text;
    }
    return out + "]}";
  });
}

std::shared_ptr<const std::string> stored_list_answer(const StoredList& list, std::string_view member) {
  return list.memo.remembered<std::string>("answer as stored", [&] {
    std::string out = list_opening(member);
    for (size_t i = 0; i < list.records.size(); ++i) {
      if (i) out += ',';
      out += list.records[i]->text;
    }
    return out + "]}";
  });
}

void append_member(std::string& out, std::string_view key, const support::Json& value) {
  out += support::to_compact_json(support::Json(std::string(key)));
  out += ':';
  out += support::to_compact_json(value);
}

}  // namespace tolvane::private_server
