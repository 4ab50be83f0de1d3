/*
 * Sends one shared table of chequebook and general-cheque requests to the host to check who is let
 * in, what is answered before set-up and what is answered when storage fails. Each test uses the
 * whole table, so a route added there is covered by all three.
 */
#include "private_server/chequebooks/cheques_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using ChequeRoutes = ChequesHost;

// The access test stores cb-1 and g1 and later looks for cb-new and g-new, so these ids must
// change together with that test.
const GuardedRequest guarded_routes[] = {
    {"GET", "/api/app/chequebooks", std::nullopt},
    {"POST", "/api/app/chequebooks", Json{{"id", "cb-new"}, {"bankId", "b"}, {"templateId", "t"}}},
    {"PUT", "/api/app/chequebooks", Json{{"chequebookId", "cb-1"}, {"bankId", "b2"}, {"templateId", "t2"}}},
    {"DELETE", "/api/app/chequebooks", Json{{"chequebookId", "cb-1"}}},
    {"GET", "/api/app/general-cheques?chequebookId=cb-1", std::nullopt},
    {"POST", "/api/app/general-cheques", Json{{"id", "g-new"}, {"chequebookId", "cb-1"}}},
    {"PUT", "/api/app/general-cheques", Json{{"id", "g1"}, {"chequebookId", "cb-2"}}},
    {"DELETE", "/api/app/general-cheques", Json{{"generalChequeId", "g1"}}},
};

TEST_F(ChequeRoutes, OnlyTheHostAndPairedWorkstationsReachChequebooksAndCheques) {
  const Json chequebook = {{"id", "cb-1"}, {"bankId", "b"}, {"templateId", "t"}};
  const Json cheque = {{"id", "g1"}, {"chequebookId", "cb-1"}};
  store("chequebook", chequebook);
  store("general-cheque", cheque, "cb-1");

  expect_gate_refuses(guarded_routes);
  // The gate comes before any look at the body.
  EXPECT_EQ(send("POST", "/api/app/chequebooks", Json::array(), stranger_device).status, 403);
  EXPECT_EQ(stored("chequebook", "cb-1"), chequebook) << "refused requests write nothing";
  EXPECT_EQ(stored("general-cheque", "g1"), cheque);
  EXPECT_EQ(stored("chequebook", "cb-new"), std::nullopt);
  EXPECT_EQ(stored("general-cheque", "g-new"), std::nullopt);

  // Has to come last: here the requests are served, so the PUT and DELETE entries may change the
  // records compared above.
  expect_paired_workstation_served(guarded_routes);
}

TEST_F(ChequeRoutes, BeforeSetUpEveryRouteAnswersNotActivated) {
  expect_not_activated_before_set_up(guarded_routes);
}

TEST_F(ChequeRoutes, StorageFailuresAnswer500WithTheStorageText) {
  // The bodies in the table pass the routes' own checks, so the 500 comes from storage and is not
  // hidden by a 400.
  break_storage();
  for (const auto& route : guarded_routes) {
    expect_storage_error(send(route.method, route.path, route.body), std::string(route.method) + " " + route.path);
  }
}

}  // namespace
}  // namespace tolvane::private_server
