#pragma once

// Answers built from stored record texts without parsing the records that nothing changes.

#include <string>
#include <string_view>

#include "private_server/database/stored_records.hpp"
#include "private_server/server/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The record as it goes into an answer for this caller: its stored text, or, when it names
// files of the assets folder, the record with those URLs pointing at the caller's address.
std::string record_answer_text(const StoredRecord& record, const Headers& headers);

// Appends the records' answer texts as a JSON array. `remember` keeps each text with its
// record for the caller's address: for lists answered whole, again and again.
void append_record_array(std::string& out, const StoredRecords& records, const Headers& headers, bool remember);
void append_record_array(std::string& out, const std::vector<const StoredRecord*>& records, const Headers& headers);

// Appends `"key":` and the value's compact JSON.
void append_member(std::string& out, std::string_view key, const support::Json& value);

}  // namespace tolvane::private_server
