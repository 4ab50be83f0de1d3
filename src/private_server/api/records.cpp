// Helpers the record handlers share: blank texts, stamps, text members and record defaults.
#include "private_server/api/records.hpp"

#include "support/text.hpp"
#include "support/time.hpp"
#include "support/uuid.hpp"

namespace tolvane::private_server {

namespace {

// Supplies the checks and defaults that handlers apply to a JSON body before it reaches the
// database. string_field refuses a missing or blank text with a 400, whereas field_str answers an
// empty text when there is none. with_resource_defaults prepares a record but does not store it,
// while delete_named_record goes all the way to the database. Blank means empty once Unicode white
// space is trimmed.
bool is_blank(std::string_view text) { return support::trim_unicode_whitespace(text).empty(); }

}  // namespace

std::string now_iso() { return support::now_rfc3339(); }

ApiResult<std::string> string_field(const support::Json& value, std::string_view key) {
  if (value.is_object()) {
    const auto member = value.find(key);
    // Only the test trims; the text is returned as it came, so " 7 " stays " 7 ".
    if (member != value.end() && member->is_string() && !is_blank(member->get_ref<const std::string&>())) {
      return member->get<std::string>();
    }
  }
  return api_error(400, std::string(key) + " is required.");
}

std::string field_str(const support::Json& value, std::string_view key) {
  if (!value.is_object()) return {};
  const auto member = value.find(key);
  if (member == value.end() || !member->is_string()) return {};
  return member->get<std::string>();
}

ApiResult<support::Json> with_resource_defaults(support::Json value, std::string_view id_key,
                                                std::optional<std::string_view> source) {
  // Read once, so a new record's createdAt and updatedAt are equal.
  const std::string now = now_iso();
  if (!value.is_object()) return api_error(400, "A JSON object is required.");
  const std::string key(id_key);
  const auto id = value.find(key);
  // An id that is not text is replaced as well: the number 7 gives way to a new UUID.
  if (id == value.end() || !id->is_string() || is_blank(id->get_ref<const std::string&>())) {
    value[key] = support::new_uuid_v4();
  }
  // Only presence counts, so a createdAt of null is kept.
  if (!value.contains("createdAt")) value["createdAt"] = now;
  value["updatedAt"] = now;
  if (source) value["source"] = std::string(*source);
  return value;
}

HandlerResult delete_named_record(const ApiState& state, const support::Json& body, std::string_view id_member,
                                  std::string_view resource_type) {
  auto id = string_field(body, id_member);
  if (!id) return std::unexpected(std::move(id.error()));
  if (auto deleted = state.database.delete_resource(resource_type, *id); !deleted) return api_error(500, deleted.error());
  return support::Json{{"success", true}};
}

}  // namespace tolvane::private_server
