// Parses multipart/form-data bodies into their parts.
#include "private_server/api/multipart_form.hpp"

#include <cctype>
#include <utility>

#include "support/text.hpp"

namespace tolvane::private_server {

namespace {

// Turns a multipart/form-data request into parts in two steps: the boundary is taken from the
// Content-Type value, then the body is walked from one boundary line to the next. Each part's
// header block supplies its name and media type, while its content stays a view, so the body must
// outlive the parts. Names, types and the boundary are copied out. A malformed body ends the walk
// with an error text and no parts, even when earlier ones were complete.
constexpr std::string_view crlf = "\r\n";

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) continue;
    if (std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// "type/subtype" with optional parameters, both halves tokens.
bool is_media_type(std::string_view value) {
  const std::string_view essence = trim_spaces(value.substr(0, value.find(';')));
  const size_t slash = essence.find('/');
  if (slash == std::string_view::npos) return false;
  // A second slash is refused here too, as "/" is not a token character: "a/b/c" splits into "a"
  // and "b/c", and the latter fails.
  return is_token(essence.substr(0, slash)) && is_token(essence.substr(slash + 1));
}

// The value of one parameter of a header value ("type; a=1; b="two""), name compared
// without letter case. A quoted value runs to the next quote: browsers percent-encode
// quotes inside form names rather than escaping them with a backslash.
std::optional<std::string> header_parameter(std::string_view value, std::string_view wanted) {
  const size_t first = value.find(';');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = value.substr(first + 1);
  while (!rest.empty()) {
    const size_t equals = rest.find('=');
    const size_t stop = rest.find(';');
    // A semicolon ahead of the equals sign means this parameter has no value: in "; flag; name=x"
    // the scan drops "flag" and goes on at "name", instead of taking "flag; name" as one name.
    if (equals == std::string_view::npos || (stop != std::string_view::npos && stop < equals)) {
      if (stop == std::string_view::npos) break;  // a last parameter without a value
      rest.remove_prefix(stop + 1);
      continue;
    }
    // Only the name found is lowered, so `wanted` must be given in lower case. The value keeps its
    // case, which a boundary needs to match the body.
    const std::string name = support::ascii_lower(trim_spaces(rest.substr(0, equals)));
    rest = trim_spaces(rest.substr(equals + 1));
    std::string_view parameter;
    if (!rest.empty() && rest.front() == '"') {
      const size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      parameter = rest.substr(1, close - 1);
      // Stepping past the closing quote before looking for the next semicolon keeps one inside
      // quotes part of the value: name="a;b" gives a;b.
      rest.remove_prefix(close + 1);
    } else {
      parameter = trim_spaces(rest.substr(0, rest.find(';')));
    }
    if (name == wanted) return std::string(parameter);
    const size_t next = rest.find(';');
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return std::nullopt;
}

// Reads a part's header block (each line ended by CRLF) into the part; folded lines
// continue the one before.
Status read_part_headers(std::string_view block, FormPart& part) {
  // Fields are gathered first and interpreted afterwards, since a folded line may still extend the
  // value of the field before it.
  std::vector<std::pair<std::string, std::string>> fields;
  while (!block.empty()) {
    const size_t end = block.find(crlf);
    const std::string_view line = block.substr(0, end);
    // Relies on the block ending in CRLF, as the caller's does; otherwise `end` would be npos and
    // the sum would wrap around.
    block.remove_prefix(end + crlf.size());
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (fields.empty()) return fail("A part's header block opens with a continuation line.");
      fields.back().second += ' ';
      fields.back().second += trim_spaces(line);
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail("A part's header line has no name.");
    fields.emplace_back(support::ascii_lower(trim_spaces(line.substr(0, colon))), std::string(trim_spaces(line.substr(colon + 1))));
  }
  for (const auto& [name, value] : fields) {
    // A repeated header overwrites what the earlier one gave, even with none when the later one
    // has no usable value.
    if (name == "content-disposition") part.name = header_parameter(value, "name");
    if (name == "content-type") part.content_type = is_media_type(value) ? std::optional(value) : std::nullopt;
  }
  return {};
}

}  // namespace

Result<std::string> multipart_boundary(std::string_view content_type) {
  // Parameters are cut off before the comparison, and the type matches in any letter case.
  if (support::ascii_lower(trim_spaces(content_type.substr(0, content_type.find(';')))) != "multipart/form-data") {
    return fail("The request body is not multipart/form-data.");
  }
  auto boundary = header_parameter(content_type, "boundary");
  if (!boundary || boundary->empty()) return fail("The multipart/form-data request has no boundary.");
  return std::move(*boundary);
}

Result<std::vector<FormPart>> parse_multipart_form(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  // Between parts the CRLF before the dashes belongs to the delimiter, not to the content, so
  // content that ends in its own line break keeps it.
  const std::string inner_delimiter = std::string(crlf) + delimiter;
  size_t at;
  if (body.starts_with(delimiter)) {
    at = 0;
  } else {
    // Anything before the first boundary line is a preamble nobody reads.
    at = body.find(inner_delimiter);
    if (at == std::string_view::npos) return fail("The form does not open with its boundary.");
    at += crlf.size();
  }

  std::vector<FormPart> parts;
  for (;;) {
    // At the top of each round `at` stands on the dashes of a delimiter already matched, so this
    // addition stays within the body and the substr calls below cannot throw. With boundary "b",
    // the body "--b", CRLF, CRLF, "hi", CRLF, "--b--" goes from 0 to 3, reads "hi" at 7 to 9,
    // resumes at 11 and finds the closing dashes at 14.
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return parts;  // the closing boundary; the epilogue is ignored
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    if (body.substr(at, crlf.size()) != crlf) return fail("A boundary line is not ended by CRLF.");
    at += crlf.size();

    FormPart part;
    // Must be tested before searching for a blank line, which would otherwise be found later,
    // inside the content or another part's headers.
    if (body.substr(at, crlf.size()) == crlf) {
      at += crlf.size();  // a part without headers
    } else {
      const size_t blank = body.find("\r\n\r\n", at);
      if (blank == std::string_view::npos) return fail("A part's headers are not followed by a blank line.");
      // The length takes in the CRLF that ends the last header line but not the one that forms the
      // blank line.
      if (auto read = read_part_headers(body.substr(at, blank + crlf.size() - at), part); !read) {
        return std::unexpected(std::move(read.error()));
      }
      at = blank + 2 * crlf.size();
    }

    const size_t end = body.find(inner_delimiter, at);
    if (end == std::string_view::npos) return fail("The form ends before its closing boundary.");
    part.content = body.substr(at, end - at);
    parts.push_back(std::move(part));
    // Skips just the CRLF, leaving `at` on the dashes as the next round expects.
    at = end + crlf.size();
  }
}

}  // namespace tolvane::private_server
