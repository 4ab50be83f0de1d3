#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tolvane::private_server {

// One part of a multipart/form-data body. The views point into the parsed body.
struct FormPart {
  std::optional<std::string> name;          // from Content-Disposition; none without one
  std::optional<std::string> content_type;  // the part's Content-Type, when it is a valid media type
  std::string_view content;
};

// The boundary of a Content-Type value of type multipart/form-data; an error text when the
// type is another or the boundary parameter is missing or empty.
Result<std::string> multipart_boundary(std::string_view content_type);

// Splits the body into its parts in the order sent. A body that does not open with the
// boundary, a part without its blank line after the headers, a malformed header line or a
// body that ends before the closing boundary is an error.
Result<std::vector<FormPart>> parse_multipart_form(std::string_view body, std::string_view boundary);

}  // namespace tolvane::private_server
