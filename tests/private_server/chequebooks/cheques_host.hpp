#pragma once

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "private_server/banks/banks_host.hpp"
#include "private_server/database/raw_database.hpp"

namespace tolvane::testing {

inline bool is_uuid_v4(const support::Json& id) {
  static const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return id.is_string() && std::regex_match(id.get<std::string>(), shape);
}

// Stored updatedAt columns have millisecond resolution; this keeps the storage order certain.
inline void next_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

// The set-up, paired Private host with helpers for chequebooks and general cheques.
struct ChequesHost : BanksHost {
  support::Json save_chequebook(const support::Json& body, std::string_view method = "POST") {
    return ok(send_json(method, "/api/app/chequebooks", body)).at("chequebook");
  }
  support::Json save_cheque(const support::Json& body, std::string_view method = "POST") {
    return ok(send_json(method, "/api/app/general-cheques", body)).at("cheque");
  }
  support::Json chequebooks() { return ok(get("/api/app/chequebooks")).at("chequebooks"); }

  // Makes every statement on the resource table fail from here on.
  void break_storage() {
    RawDatabase raw(host.app_data.path / "private" / "tolvane-private.sqlite3");
    raw.exec("ALTER TABLE private_resources RENAME TO private_resources_away");
  }
  void expect_storage_error(const HttpAnswer& answer, std::string_view what) {
    EXPECT_EQ(answer.status, 500) << what;
    const support::Json error = json_of(answer);
    EXPECT_FALSE(error.contains("code")) << what << ": " << error;
    EXPECT_NE(error.value("error", "").find("no such table: private_resources"), std::string::npos)
        << what << ": " << error;
  }
};

}  // namespace tolvane::testing
