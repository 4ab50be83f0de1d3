#pragma once

#include <expected>
#include <functional>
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

// The check every read route's handler runs first. Answers the caller's record: the stored
// profile for the host, the workstation record with the profile's current
// safetyPasswordRequired otherwise.
HandlerResult authorized_registration(const ApiState& state, const Headers& headers);

// Write routes check their caller twice: from the header alone, so a refused caller's body
// is never read, and again once the body is in, just before the handler runs, so a
// workstation removed while its request was arriving is refused. The handler is given the
// caller of that second check and never checks it itself.

// A write route's handler once its inputs are taken: runs with the confirmed caller.
using ConfirmedBody = std::move_only_function<HandlerResult(AdmittedCaller)>;
// Takes the inputs the handler needs, or answers at once (a body that is not a form, ...).
using GatedPrepare = std::function<std::expected<ConfirmedBody, Answer>(RequestInputs&&)>;

// Whether the second check and the handler run holding AccessState::profile_writes, for
// handlers that write the profile the check read.
enum class ProfileWrites { free, held };

Handler gated(BodyInput input, GatedPrepare prepare, ProfileWrites profile = ProfileWrites::free);

// The usual write shapes: a JSON body, with the headers for handlers that answer asset
// addresses, with the caller and peer for handlers that ask the safety password.
Handler gated_json_handler(std::function<HandlerResult(ApiState, support::Json)> body);
Handler gated_json_handler(std::function<HandlerResult(ApiState, Headers, support::Json)> body);
Handler gated_peer_json_handler(
    std::function<HandlerResult(ApiState, AdmittedCaller, PeerAddress, Headers, support::Json)> body);

}  // namespace tolvane::private_server
