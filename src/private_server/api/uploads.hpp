#pragma once

#include <string>
#include <string_view>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::private_server {

// The body of POST /api/app/uploads/image: after the gate, reads the multipart form (its
// body, or the error text of reading it) and stores the image under a new asset key.
HandlerResult upload_image(const ApiState& state, const Headers& headers, std::string_view boundary,
                           const Result<std::string>& body);

// The route's handler: a request that is not multipart/form-data with a boundary is
// refused in plain text before any work is queued.
Handler upload_image_handler();

// POST /api/app/uploads/delete: removes an uploaded file and its metadata.
HandlerResult delete_upload(const ApiState& state, support::Json body);

// GET /assets/{file_name}: the file's bytes, or a bare status with an empty body.
Answer get_asset(const ApiState& state, std::string file_name);

}  // namespace tolvane::private_server
