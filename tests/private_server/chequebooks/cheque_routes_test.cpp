#include "private_server/chequebooks/cheques_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

using ChequeRoutes = ChequesHost;

struct Route {
  const char* method;
  const char* path;
  std::optional<Json> body;
};

// Requests that would each succeed, and write, from the host computer.
const Route guarded_routes[] = {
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

  const Json not_paired = {{"code", "registration_invalid"}, {"error", "This workstation is not paired with the Private host."}};
  const Json removed = {{"code", "registration_invalid"}, {"error", "This workstation has been removed from the Private host."}};
  struct Caller {
    std::optional<std::string_view> device;
    const Json& refusal;
  };
  const Caller refused[] = {{stranger_device, not_paired}, {std::nullopt, not_paired}, {revoked_device, removed}};
  for (const auto& route : guarded_routes) {
    for (const auto& caller : refused) {
      const auto answer = send(route.method, route.path, route.body, caller.device);
      EXPECT_EQ(answer.status, 403) << route.method << " " << route.path;
      EXPECT_EQ(json_of(answer), caller.refusal) << route.method << " " << route.path;
    }
  }
  // The gate comes before any look at the body.
  EXPECT_EQ(send("POST", "/api/app/chequebooks", Json::array(), stranger_device).status, 403);
  EXPECT_EQ(stored("chequebook", "cb-1"), chequebook) << "refused requests write nothing";
  EXPECT_EQ(stored("general-cheque", "g1"), cheque);
  EXPECT_EQ(stored("chequebook", "cb-new"), std::nullopt);
  EXPECT_EQ(stored("general-cheque", "g-new"), std::nullopt);

  for (const auto& route : guarded_routes) {
    const auto answer = send(route.method, route.path, route.body, paired_device);
    EXPECT_EQ(answer.status, 200) << route.method << " " << route.path << ": " << answer.body;
  }
}

TEST_F(ChequeRoutes, BeforeSetUpEveryRouteAnswersNotActivated) {
  TestHost fresh{registered_handlers()};
  port = fresh.port;
  for (const auto& route : guarded_routes) {
    const auto answer = send(route.method, route.path, route.body, host_device);
    EXPECT_EQ(answer.status, 401) << route.method << " " << route.path;
    EXPECT_EQ(json_of(answer), (Json{{"code", "registration_invalid"}, {"error", "Private host is not activated."}}));
  }
}

TEST_F(ChequeRoutes, StorageFailuresAnswer500WithTheStorageText) {
  break_storage();
  for (const auto& route : guarded_routes) {
    expect_storage_error(send(route.method, route.path, route.body), std::string(route.method) + " " + route.path);
  }
}

}  // namespace
}  // namespace tolvane::private_server
