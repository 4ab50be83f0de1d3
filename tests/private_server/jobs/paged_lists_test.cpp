/*
 * Checks the rules for dates and texts that list filters rest on, by direct calls without a host
 * or a database. One function turns a date as typed into year-month-day form; the others decide
 * whether a text, a date range or a search term fits a record. Each test is a table of inputs and
 * expected answers, weighted towards odd input.
 */
#include <gtest/gtest.h>

#include "common/reference_filters.hpp"
#include "private_server/api/paged_lists.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
// The reference filters the stored-list tests hold the kept tables to: their rules are
// checked here case by case.
using tolvane::testing::contains_ignore_case;
using tolvane::testing::matches_search;
using tolvane::testing::within_date_range;

TEST(FilterDates, BoundsReadAsYearMonthDayOrTurnedAroundFromDayMonthYear) {
  // Blanks around the date are dropped, Unicode ones included. Then the parts must be 4-2-2 long
  // with dashes or 2/2/4 with slashes, the latter being turned around. "2025/03/11" fails because
  // slashes call for the day first, and a full timestamp is too long. The no-break space is a
  // literal of its own because a hex escape would swallow the digits after it.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"2025-03-11", "2025-03-11"},
      {" \t2025-03-11\xe2\x80\x83", "2025-03-11"},  // trailing em space
      {"11/03/2025", "2025-03-11"},
      {"\xc2\xa0" "11/03/2025 ", "2025-03-11"},  // leading no-break space
      {"ab/cd/efgh", "efgh-cd-ab"},              // only the lengths are checked
      {"abcd-ef-gh", "abcd-ef-gh"},
      {"2025/03/11", std::nullopt},
      {"1/3/2025", std::nullopt},
      {"11/03/2025/", std::nullopt},
      {"11/03/25", std::nullopt},
      {"2025-3-11", std::nullopt},
      {"2025-03-11T00:00:00+00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(normalize_filter_date(text), date) << text;
}

TEST(FilterTexts, ContainsIgnoresCaseAfterFullUnicodeLowerCasing) {
  struct Case {
    const char* value;
    const char* term;
    bool found;
  };
  const Case cases[] = {
      {"Harbour Bank", "BANK", true},
      {"Harbour Bank", "", true},
      {"", "", true},
      {"", "a", false},
      {"Harbour Bank", "bank ", false},
      {"\xc3\xa9lodie", "\xc3\x89LO", true},                                // élodie / ÉLO
      {"\xc3\xa9lodie", "ELO", false},                                      // accents count
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82", true},  // ΟΔΟΣ / οδος (final sigma)
      {"\xc4\xb0stanbul", "i\xcc\x87st", true},                             // İstanbul / i + combining dot
      {"STRASSE", "stra\xc3\x9f", false},                                   // lower-casing is no case folding
  };
  for (const auto& c : cases) EXPECT_EQ(contains_ignore_case(c.value, c.term), c.found) << c.value << " / " << c.term;
}

TEST(FilterDates, WithinDateRangeIsInclusiveAndNeedsAReadableDateOnlyWhenBounded) {
  using Bound = std::optional<std::string>;
  struct Case {
    Json record;
    Bound from;
    Bound to;
    bool within;
  };
  const Bound none;
  // The record's date goes through the same reading as a typed bound, so "11/03/2025" lies within
  // a range that starts and ends on 2025-03-11. With either bound set, an unreadable, numeric or
  // missing date puts the record outside. With no bounds the date is not needed, and even an array
  // passes.
  const Case cases[] = {
      {{{"issueDate", "11/03/2025"}}, "2025-03-11", "2025-03-11", true},
      {{{"issueDate", "2025-03-10"}}, "2025-03-11", none, false},
      {{{"issueDate", "2025-03-12"}}, none, "2025-03-11", false},
      {{{"issueDate", "12/03/2025"}}, "2025-03-01", "2025-03-31", true},
      {{{"issueDate", "1/3/2025"}}, "2025-01-01", none, false},
      {{{"issueDate", "1/3/2025"}}, none, none, true},
      {{{"issueDate", 20250311}}, none, "2030-01-01", false},
      {Json::object(), none, "2030-01-01", false},
      {Json::object(), none, none, true},
      {Json::array(), none, none, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(within_date_range(c.record, "issueDate", c.from, c.to), c.within)
        << c.record << " " << c.from.value_or("-") << " " << c.to.value_or("-");
  }
}

TEST(FilterTexts, SearchFindsACheckMentioningTheTermInItsTextsOrPaymentDetails) {
  // chequeNo and the bank's id hold words found nowhere else in the record, to show that neither
  // is searched.
  const Json cheque = {{"payee", "Dana Stone"},
                       {"payeeName", "D. Stone Trading"},
                       {"memo", "March rent"},
                       {"amount", "1,250.00"},
                       {"status", "Cleared"},
                       {"voucherNo", "V-77"},
                       {"chequeNo", "000123"},
                       {"bank", {{"name", "Harbour Bank"}, {"id", "bank-zeta"}}},
                       {"template", {{"name", "Classic Blue"}}},
                       {"paymentDetails", {{{"docNo", "INV-9"}}, {{"refNo", "REF-4"}, {"description", "Deposit"}}}}};
  // The payment terms come from both entries of the list, so stopping at the first would miss
  // "ref-4" and "deposit". Blanks inside a term are not folded: two spaces do not match one.
  const std::pair<const char*, bool> cases[] = {
      {"STONE", true},   {"trading", true}, {"march", true},  {"1,250", true},    {"cleared", true},
      {"v-77", true},    {"harbour", true}, {"blue", true},   {"inv-9", true},    {"ref-4", true},
      {"deposit", true}, {"000123", false}, {"zeta", false},  {"Dana  Stone", false},
  };
  for (const auto& [term, found] : cases) EXPECT_EQ(matches_search(cheque, term), found) << term;

  // Only texts count: a numeric amount, or details that are not a list, are never found.
  EXPECT_FALSE(matches_search({{"amount", 1250}}, "1250"));
  // With one pair of braces fewer than above, paymentDetails is an object here, not a list of
  // objects.
  EXPECT_FALSE(matches_search({{"paymentDetails", {{"docNo", "INV-9"}}}}, "inv"));
  // A bank given as plain text, or a record that is not an object, is simply no match and must not
  // throw.
  EXPECT_FALSE(matches_search({{"bank", "Harbour"}}, "harbour"));
  EXPECT_FALSE(matches_search(Json::array({"Dana"}), "dana"));
}

}  // namespace
}  // namespace tolvane::private_server
