#pragma once

#include <string>

#include "private_server/api/handler.hpp"
#include "support/json.hpp"

namespace tolvane::private_server {

// The X-Device-Id header as sent, or the empty text when it is missing or holds a byte
// other than tab or visible ASCII and space.
std::string request_device_id(const Headers& headers);

// Who passed the gate, and what it answers for them.
struct AdmittedCaller {
  support::Json profile;       // the workspace profile as stored
  bool host = false;           // the host computer itself, else a paired workstation
  support::Json registration;  // the caller's record
};

// Admits the host computer (the profile's deviceId) and paired workstations that were not
// removed; refuses everybody else with the gate's API errors.
ApiResult<AdmittedCaller> admit_caller(const ApiState& state, const Headers& headers);

// The gate every record, upload and catalog handler runs first. Answers the caller's
// record: the stored profile for the host, the workstation record with the profile's
// current safetyPasswordRequired otherwise.
HandlerResult authorized_registration(const ApiState& state, const Headers& headers);

// The handler with the gate as its admission check, so a refused caller's body is never
// read. The body still runs the gate itself for the caller's record.
Handler gated(Handler handler);

}  // namespace tolvane::private_server
