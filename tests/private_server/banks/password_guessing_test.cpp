#include <functional>
#include <memory>

#include "private_server/api/password_tries.hpp"
#include "private_server/banks/banks_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

const Json held_off = error_of("Too many wrong safety passwords. Wait a minute, then try again.");
const Json template_change = {{"id", "t-1"}, {"bankId", "b-1"}, {"name", "Changed"}};

// One road of guessing the safety password, and how many verdicts it may get before every
// further guess is held off.
struct Road {
  const char* name;
  std::function<std::vector<HttpAnswer>(struct GuessingHost&)> guess;
  size_t fewest_verdicts;
  size_t most_verdicts;
  int host_afterwards;  // the host computer's right password on 127.0.0.1 right after
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

// An office with a safety password whose check takes a noticeable while, so guesses sent at
// once are still being checked together.
struct GuessingHost : BanksHost, ::testing::WithParamInterface<Road> {
  GuessingHost() { verifier = verifier_of(safety_password, "pepper", 100'000); }

  void SetUp() override {
    BanksHost::SetUp();
    store("bank", {{"id", "b-1"}, {"source", "user"}});
    store("template", {{"id", "t-1"}, {"bankId", "b-1"}, {"name", "Original"}}, "b-1");
  }

  static std::string template_guess(std::string_view device, std::string_view password) {
    Json body = template_change;
    body["safetyPassword"] = password;
    return request_text("PUT", "/api/app/cheque-templates", body, device);
  }
  static std::string bank_delete_guess(std::string_view device, std::string_view password) {
    return request_text("DELETE", "/api/app/banks", Json{{"bankId", "b-1"}, {"safetyPassword", password}}, device);
  }

  HttpAnswer send_from(const std::string& request, const char* source = nullptr) {
    RawClient client(port, std::chrono::seconds(60), source);
    client.send(request);
    return client.read_answer().value_or(HttpAnswer{});
  }

  // Pairs a new device id with the one pairing code, from the given address.
  void pair(const std::string& device, const char* source = nullptr) {
    const std::string code = host_status(*host.manager).value().pairing_code.value_or("");
    const auto paired =
        send_from(request_text("POST", "/api/private/pair", Json{{"deviceId", device}, {"pairingCode", code}}, {}), source);
    ASSERT_EQ(paired.status, 200) << paired.body;
  }
};

std::vector<HttpAnswer> one_after_another(GuessingHost& host, const std::function<std::string(int)>& request) {
  std::vector<HttpAnswer> answers;
  for (int i = 0; i < 25; ++i) answers.push_back(host.send_from(request(i)));
  return answers;
}

// Sixteen guesses whose last byte goes out together, once all of them are waiting for it.
std::vector<HttpAnswer> all_at_once(GuessingHost& host) {
  std::vector<std::unique_ptr<RawClient>> clients;
  std::vector<std::string> requests;
  for (int i = 0; i < 16; ++i) {
    requests.push_back(GuessingHost::template_guess(paired_device, "guess-" + std::to_string(i)));
    clients.push_back(std::make_unique<RawClient>(host.port, std::chrono::seconds(60)));
    clients.back()->send(std::string_view(requests.back()).substr(0, requests.back().size() - 1));
  }
  for (size_t i = 0; i < clients.size(); ++i) clients[i]->send(std::string_view(requests[i]).substr(requests[i].size() - 1));
  std::vector<HttpAnswer> answers;
  for (auto& client : clients) answers.push_back(client->read_answer().value_or(HttpAnswer{}));
  return answers;
}

// Forty device ids paired with the one code, five guesses each.
std::vector<HttpAnswer> rotating_ids(GuessingHost& host, bool own_address_each) {
  std::vector<HttpAnswer> answers;
  for (int i = 0; i < 40; ++i) {
    const std::string device = "mac-ROTATED-" + std::to_string(i);
    const std::string address = "127.0.0." + std::to_string(10 + i);
    const char* source = own_address_each ? address.c_str() : nullptr;
    host.pair(device, source);
    for (int j = 0; j < 5; ++j) answers.push_back(host.send_from(GuessingHost::template_guess(device, "guess"), source));
  }
  return answers;
}

TEST_P(GuessingHost, WrongPasswordsAreHeldOffOnEveryRoad) {
  const Road& road = GetParam();
  const std::vector<HttpAnswer> answers = road.guess(*this);
  size_t verdicts = 0;
  bool holding = false;
  for (size_t i = 0; i < answers.size(); ++i) {
    const HttpAnswer& answer = answers[i];
    if (answer.status == 429) {
      holding = true;
      EXPECT_EQ(json_of(answer), held_off) << road.name << " guess " << i;
      continue;
    }
    ASSERT_EQ(answer.status, 403) << road.name << " guess " << i << ": " << answer.body;
    // Guesses sent at once come back in any order; one after another, a hold never lifts.
    if (road.fewest_verdicts == road.most_verdicts) {
      EXPECT_FALSE(holding) << road.name << " guess " << i;
    }
    ++verdicts;
  }
  EXPECT_TRUE(holding) << road.name;
  EXPECT_GE(verdicts, road.fewest_verdicts) << road.name;
  EXPECT_LE(verdicts, road.most_verdicts) << road.name;

  const auto right = send_from(template_guess(host_device, safety_password));
  EXPECT_EQ(right.status, road.host_afterwards) << road.name << ": " << right.body;
  EXPECT_EQ(stored("template", "t-1").value().at("name"), road.host_afterwards == 200 ? "Changed" : "Original");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, GuessingHost,
    ::testing::Values(
        Road{"one device, one guess after another",
             [](GuessingHost& host) {
               return one_after_another(host, [](int) { return GuessingHost::template_guess(paired_device, "guess"); });
             },
             wrong_passwords_per_device, wrong_passwords_per_device, 200},
        Road{"one device, sixteen guesses at once", all_at_once, 1, wrong_passwords_per_device, 200},
        Road{"bank deletes",
             [](GuessingHost& host) {
               return one_after_another(host, [](int) { return GuessingHost::bank_delete_guess(paired_device, "guess"); });
             },
             wrong_passwords_per_device, wrong_passwords_per_device, 200},
        Road{"bank deletes and template changes counted together",
             [](GuessingHost& host) {
               return one_after_another(host, [](int i) {
                 return i % 2 ? GuessingHost::bank_delete_guess(paired_device, "guess")
                              : GuessingHost::template_guess(paired_device, "guess");
               });
             },
             wrong_passwords_per_device, wrong_passwords_per_device, 200},
        Road{"fresh device ids from one address",
             [](GuessingHost& host) { return rotating_ids(host, false); }, wrong_passwords_per_peer,
             wrong_passwords_per_peer, 429},
        Road{"fresh device ids, each from its own address",
             [](GuessingHost& host) { return rotating_ids(host, true); }, wrong_passwords_per_host,
             wrong_passwords_per_host, 429}),
    [](const ::testing::TestParamInfo<Road>& info) { return "road" + std::to_string(info.index); });

TEST(PasswordTries, AHoldLastsAMinuteAndOnlyRecentWrongPasswordsCount) {
  using namespace std::chrono_literals;
  PasswordTries tries;
  const auto start = PasswordTries::Clock::time_point() + 1h;
  const auto guess = [&](std::string_view device, std::string_view peer, PasswordVerdict verdict, auto at) {
    auto placed = begin_password_try(tries, device, peer, at);
    if (placed) end_password_try(*placed, verdict, at);
    return placed.has_value();
  };
  // Wrong passwords spread over more than a minute never add up to five.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(guess("d", "p", PasswordVerdict::wrong, start + i * 20s));
  // Five within a minute hold the device off for sixty seconds from the fifth.
  const auto burst = start + 10min;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(guess("d", "p", PasswordVerdict::wrong, burst + i * 1s));
  EXPECT_FALSE(guess("d", "p", PasswordVerdict::right, burst + 4s));
  EXPECT_FALSE(guess("d", "p", PasswordVerdict::right, burst + 63s));
  EXPECT_TRUE(guess("other", "p", PasswordVerdict::none, burst + 4s));
  // After the hold the count starts from nothing: one more wrong password does not hold again.
  EXPECT_TRUE(guess("d", "p", PasswordVerdict::wrong, burst + 64s));
  EXPECT_TRUE(guess("d", "p", PasswordVerdict::none, burst + 65s));
}

TEST(PasswordTries, GuessesBeingCheckedTakeTheirPlacesAndEveryCountHasItsLimit) {
  using namespace std::chrono_literals;
  PasswordTries tries;
  const auto now = PasswordTries::Clock::time_point() + 1h;
  const auto wrong = [&](std::string_view device, std::string_view peer, size_t times) {
    for (size_t i = 0; i < times; ++i) {
      auto placed = begin_password_try(tries, device, peer, now);
      ASSERT_TRUE(placed) << device << " at " << peer;
      end_password_try(*placed, PasswordVerdict::wrong, now);
    }
  };
  {
    std::vector<PasswordTry> checking;
    for (size_t i = 0; i < wrong_passwords_per_device; ++i) checking.push_back(*begin_password_try(tries, "d", "p", now));
    EXPECT_FALSE(begin_password_try(tries, "d", "p", now)) << "every place of the device is taken";
    EXPECT_TRUE(begin_password_try(tries, "e", "p", now));
  }  // dropped without verdicts: nothing was counted
  wrong("d", "p", wrong_passwords_per_device - 1);
  auto right = begin_password_try(tries, "d", "p", now);
  ASSERT_TRUE(right);
  end_password_try(*right, PasswordVerdict::right, now);
  // The right password cleared the device and its address: nine more from there still pass.
  wrong("d", "p", 4);
  wrong("e", "p", 4);
  wrong("f", "p", 1);
  wrong("g", "p", 1);
  EXPECT_FALSE(begin_password_try(tries, "h", "p", now)) << "ten from one address hold every device there";
  // Twenty across the host hold every guess, whatever its device and address.
  for (int i = 0; i < 6; ++i) wrong("i-" + std::to_string(i), "q-" + std::to_string(i), 1);
  EXPECT_FALSE(begin_password_try(tries, "j", "r", now));
  EXPECT_FALSE(begin_password_try(tries, "j", "r", now + 59s));
  EXPECT_TRUE(begin_password_try(tries, "j", "r", now + 60s));
}

}  // namespace
}  // namespace tolvane::private_server
