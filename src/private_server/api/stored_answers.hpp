#pragma once

// Answers built from stored record texts without parsing the records that nothing changes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "private_server/database/stored_records.hpp"
#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The record as it goes into an answer for this caller: its stored text, or, when it names
// files of the assets folder, the record with those URLs pointing at the caller's address.
std::string record_answer_text(const StoredRecord& record, const Headers& headers);

// Appends the records' answer texts as a JSON array.
void append_record_array(std::string& out, const std::vector<std::shared_ptr<const StoredRecord>>& records,
                         const Headers& headers);

// {"<member>":[every record of the list]} for this caller, kept with the list for the
// caller's address: lists answered whole are written once until the next write.
std::shared_ptr<const std::string> whole_list_answer(const StoredList& list, std::string_view member,
                                                     const Headers& headers);

// {"<member>":[every record of the list as stored]}, kept with the list: for lists that
// answer their records unchanged.
std::shared_ptr<const std::string> stored_list_answer(const StoredList& list, std::string_view member);

// Appends `"key":` and the value's compact JSON.
void append_member(std::string& out, std::string_view key, const support::Json& value);

}  // namespace tolvane::private_server
