/*
 * Checks how printers are discovered by putting fake lpstat and lpoptions scripts first on PATH
 * and comparing the resulting inventory or error text. The listing gives names and statuses, a
 * second lpstat call the default, and lpoptions the paper size for each printer. The last test
 * feeds text straight to the parsers, so it needs no fake tools.
 */
#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "printers/printers.hpp"
#include "support/json.hpp"

using namespace tolvane::printers;
using tolvane::testing::FakeTools;

namespace {
const PrinterPlatform linux_platform{"Linux", "computer"};
const PrinterPlatform mac_platform{"macOS", "Mac"};
}  // namespace

TEST(PrinterInventory, ListsPrintersWithDefaultStatusAndPaper) {
  FakeTools tools;
  // The carriage return must not end up in the status, the indented Alert line must not become a
  // printer, and Solo, with nothing after its name, gets a null status.
  tools.add("lpstat", R"(
case "$1" in
  -p) printf 'printer Office_Laser is idle.  enabled since Mon 01 Jan 2026\r\n\tAlert: low toner\nprinter Solo\n' ;;
  -d) echo 'system default destination: Office_Laser' ;;
esac)");
  // The script exits with 9 unless LC_ALL is C, so the paper size expected below also shows that
  // the locale is set for the command. Its failure for Solo costs only that printer's paperSize,
  // not the whole inventory.
  tools.add("lpoptions", R"(
[ "$LC_ALL" = C ] || exit 9
case "$2" in
  Office_Laser) echo 'copies=1 media=iso_a4_210x297mm PageSize=A4' ;;
  *) echo 'lpoptions: Unknown printer' >&2; exit 1 ;;
esac)");

  auto inventory = list_printers(linux_platform);
  ASSERT_TRUE(inventory.has_value()) << inventory.error();
  EXPECT_EQ(tolvane::support::to_compact_json(inventory_to_json(*inventory)),
            R"({"platform":"Linux","printers":[)"
            R"({"name":"Office_Laser","isDefault":true,"status":"is idle.  enabled since Mon 01 Jan 2026","paperSize":"iso_a4_210x297mm"},)"
            R"({"name":"Solo","isDefault":false,"status":null,"paperSize":null}],)"
            R"("notes":["Printing uses the system print dialog. This panel lists printers visible to the OS and each printer's configured paper size."]})");
}

TEST(PrinterInventory, NoDestinationsIsAnEmptyInventoryWithANote) {
  FakeTools tools;
  // The same exit code as in the next test, so the message alone decides between an empty list and
  // an error.
  tools.add("lpstat", R"(echo 'lpstat: No destinations added.' >&2; exit 1)");
  auto inventory = list_printers(mac_platform);
  ASSERT_TRUE(inventory.has_value());
  EXPECT_EQ(inventory->platform, "macOS");
  EXPECT_TRUE(inventory->printers.empty());
  EXPECT_EQ(inventory->notes, std::vector<std::string>{"No printers are currently configured on this Mac."});
}

TEST(PrinterInventory, OtherListingFailuresAreTheCommandsError) {
  FakeTools tools;
  tools.add("lpstat", R"(echo 'lpstat: Unable to connect to server' >&2; exit 1)");
  auto inventory = list_printers(linux_platform);
  ASSERT_FALSE(inventory.has_value());
  EXPECT_EQ(inventory.error(), "lpstat exited with status exit status: 1: lpstat: Unable to connect to server");
}

TEST(PrinterInventory, RunCommandErrorTexts) {
  FakeTools tools;
  // With nothing on stderr the trimmed stdout becomes the detail; with both empty the text ends
  // after the status.
  tools.add("quiet-fail", "echo '  only stdout  '; exit 4");
  tools.add("silent-fail", "exit 2");
  // Octal 377 is the byte 0xFF, which never occurs in UTF-8.
  tools.add("bad-bytes", R"(printf 'printer \377\n')");
  tools.add("padded", R"(printf '  text \n\n')");
  EXPECT_EQ(run_command("quiet-fail", {}).error(), "quiet-fail exited with status exit status: 4: only stdout");
  EXPECT_EQ(run_command("silent-fail", {}).error(), "silent-fail exited with status exit status: 2");
  EXPECT_EQ(run_command("bad-bytes", {}).error(), "Failed to decode bad-bytes output: invalid utf-8 sequence");
  EXPECT_EQ(run_command("padded", {}).value(), "text");
  EXPECT_EQ(run_command("tolvane-no-such-tool", {}).error(),
            "Failed to run tolvane-no-such-tool: No such file or directory (os error 2)");
}

TEST(PrinterInventory, ParsingEdgeCases) {
  EXPECT_EQ(parse_default_printer("no system default destination"), std::nullopt);
  EXPECT_EQ(parse_default_printer("system default destination:   "), std::nullopt);
  EXPECT_EQ(parse_default_printer("system default destination: A:B"), "A:B");
  EXPECT_EQ(parse_paper_size("copies=1 media=iso_a4_210x297mm PageSize=A4"), "iso_a4_210x297mm");
  EXPECT_EQ(parse_paper_size("PageSize=Letter\tmedia=x"), "Letter");
  // A key with no value gives an empty string, unlike a missing key, which gives nullopt.
  EXPECT_EQ(parse_paper_size("media= copies=1"), "");
  EXPECT_EQ(parse_paper_size("PageSizeX=1 copies=2"), std::nullopt);
  // Only the first line counts: "printerB" lacks the space after the keyword and the last line has
  // no name. Outer blanks go, while the double space inside the status stays.
  const auto printers = parse_printer_listing("  printer A  is  busy \nprinterB idle\nprinter \n");
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, "A");
  EXPECT_EQ(printers[0].status, "is  busy");
}
