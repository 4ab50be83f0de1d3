/*
 * Exercises the macOS lookups for machine id and device name and the opening of external
 * addresses, with shell scripts in place of the system programs. The parsing of ioreg output is
 * tested on plain strings first, then through a fake ioreg that also checks its arguments. The
 * device name tests cover the order of fallbacks and tell a program that fails from one that
 * cannot be started. The address test reads back what the fake open program logged.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/identity_macos.hpp"
#include "common/temp_dir.hpp"

using namespace tolvane::app;
using tolvane::testing::FakeTools;

namespace {

// The tree characters in front are deliberate: the key must be found inside a line, not just at
// its start.
const std::string registry_line = R"(  |   "IOPlatformUUID" = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")";

}  // namespace

TEST(MacMachineId, ReadsThePlatformUuidFromRegistryOutput) {
  struct Case {
    std::string output;
    std::string expected;  // the id, or the error text
  };
  const std::vector<Case> cases{
      {"+-o Mac  <class IOPlatformExpertDevice>\n" + registry_line + "\n  |   \"IOPlatformSerialNumber\" = \"C02\"\n",
       "mac-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
      // CRLF line ends and a last line without a line feed
      {"header\r\n" + registry_line + "\r\n", "mac-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
      {"header\n\"IOPlatformUUID\" = \"abcdefgh\"", "mac-abcdefgh"},
      // no equals sign: skipped, a later line still counts
      {"\"IOPlatformUUID\" \"11111111-2222\"\n" + registry_line, "mac-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
      // a 7-byte value is skipped; with nothing else the UUID is missing
      {"\"IOPlatformUUID\" = \"abcdefg\"\n", "macOS platform UUID was not found in ioreg output."},
      {"\"IOPlatformUUID\" = \"abcdefg\"\n" + registry_line, "mac-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
      // the second equals sign stays inside the value
      {"\"IOPlatformUUID\" = \"abc=defgh\"", "mac-abc=defgh"},
      // quotes around three letters and five spaces: 8 bytes, but the id trims to 7
      {"\"IOPlatformUUID\" = \"abc     \"", "Machine identifier was too short."},
      // every quote at either end goes, inner ones stay; case is kept
      {"IOPlatformUUID=\"\"AbCd\"EfGh\"\"", "mac-AbCd\"EfGh"},
      {"ioplatformuuid = \"0F1E2D3C-4B5A\"", "macOS platform UUID was not found in ioreg output."},
      {"", "macOS platform UUID was not found in ioreg output."},
  };
  for (const auto& c : cases) {
    // Works on text alone and starts no program, so these edge cases need no fake tools.
    auto id = macos::machine_id_from_registry(c.output);
    EXPECT_EQ(id ? *id : id.error(), c.expected) << c.output;
  }
}

TEST(MacMachineId, RunsIoregAndReportsItsFailures) {
  FakeTools tools;
  // Wrong arguments make the script exit with 9, which turns up as an error in the assertion
  // below. The octal escape \377 prints the byte FF, which cannot occur in UTF-8.
  tools.add("ioreg", R"(
    [ "$*" = "-rd1 -c IOPlatformExpertDevice" ] || { echo "unexpected arguments: $*" >&2; exit 9; }
    printf '+-o Root\n  |   "IOPlatformUUID" = "ABC\377DEF-1234"\n')");
  auto id = macos::get_machine_id();
  ASSERT_TRUE(id.has_value()) << id.error();
  // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the D,
  // E and F would become part of \xbd.
  EXPECT_EQ(*id, "mac-ABC\xef\xbf\xbd" "DEF-1234");  // invalid UTF-8 is replaced, not rejected

  // A script that runs and fails has its standard error trimmed and put into the message.
  tools.add("ioreg", R"(echo "  registry busy  " >&2; exit 3)");
  EXPECT_EQ(macos::get_machine_id().error(), "Failed to read macOS machine id: registry busy");

  // PATH now leads to a folder without any ioreg, which gives the operating system's error instead
  // of the program's text.
  FakeTools empty_path;
  setenv("PATH", empty_path.dir.path.c_str(), 1);
  EXPECT_EQ(macos::get_machine_id().error(), "Failed to read macOS machine id: No such file or directory (os error 2)");
}

TEST(MacDeviceName, TriesComputerNameThenLocalHostNameThenHostname) {
  struct Case {
    std::string scutil;  // script body of the fake scutil
    std::string hostname;
    std::string expected;
  };
  // Builds a script that branches on its second argument, the name being asked for. An exit inside
  // a branch ends the whole script with that status.
  auto scutil = [&](const std::string& computer, const std::string& local) {
    return "case \"$2\" in ComputerName) " + computer + " ;; LocalHostName) " + local + " ;; esac";
  };
  // A failing scutil call and a blank answer both lead on to the next source. In the third case
  // ComputerName is blank and LocalHostName fails, so the trimmed hostname is used. When all three
  // give nothing, the message comes from the hostname step.
  const std::vector<Case> cases{
      {scutil("echo '  Front Desk Mac '", "echo front-desk"), "echo host", "Front Desk Mac"},
      {scutil("echo 'no such key' >&2; exit 1", "echo front-desk"), "echo host", "front-desk"},
      {scutil("echo '   '", "exit 1"), "echo ' office-host.local '", "office-host.local"},
      {scutil("exit 1", "printf '\\t\\n'"), "echo host", "host"},
      {scutil("exit 1", "exit 1"), "echo 'hostname failed' >&2; exit 1", "Failed to read macOS hostname: hostname failed"},
      {scutil("exit 1", "exit 1"), "echo '  '", "macOS device name was empty."},
  };
  for (const auto& c : cases) {
    // Fresh tools for each case, so no script carries over from the case before.
    FakeTools tools;
    tools.add("scutil", c.scutil);
    tools.add("hostname", c.hostname);
    auto name = macos::get_device_name();
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.scutil << " / " << c.hostname;
  }
}

// Failing to start is treated differently from a failing exit: the search ends at once, with no
// fallback. The marker file shows whether hostname was run.
TEST(MacDeviceName, AnScutilThatCannotStartNamesComputerNameAndSkipsHostname) {
  tolvane::testing::TempDir marker_dir;
  const auto marker = marker_dir.path / "hostname-ran";
  FakeTools tools;
  tools.add("hostname", "touch " + marker.string() + "; echo host");
  tools.add("scutil", "exit 0");
  // Replaces the permissions, which drops the execute bit. The file is still found, so the error
  // is 13 (permission denied) rather than 2 (no such file).
  std::filesystem::permissions(tools.dir.path / "scutil", std::filesystem::perms::owner_read);  // not executable

  auto name = macos::get_device_name();
  ASSERT_FALSE(name.has_value());
  EXPECT_EQ(name.error(), "Failed to read macOS ComputerName: Permission denied (os error 13)");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(MacOpenExternalUrl, HandsOnlyHttpAndHttpsAddressesToOpen) {
  tolvane::testing::TempDir out;
  const auto log = out.path / "opened";
  FakeTools tools;
  tools.add("open", "printf '%s|' \"$@\" >> " + log.string());

  for (const char* refused : {"HTTPS://example.com", " https://example.com", "ftp://example.com", "mailto:a@b.c", ""}) {
    EXPECT_EQ(macos::open_external_url(refused).error(), "Only http and https URLs are supported.") << refused;
  }
  // The lower-case scheme prefix is sufficient: an address with nothing after it is accepted.
  ASSERT_TRUE(macos::open_external_url("http://").has_value());
  // The space and "$HOME" must arrive unchanged in one argument, which would not happen if a shell
  // interpreted the address.
  ASSERT_TRUE(macos::open_external_url("https://example.com/a b?c=$HOME").has_value());

  // `open` is not waited for: wait for its output here.
  std::string opened;
  for (int i = 0; i < 200 && opened.size() < 40; ++i) {
    std::ifstream in(log);
    opened.assign(std::istreambuf_iterator<char>(in), {});
    usleep(10000);
  }
  EXPECT_NE(opened.find("http://|"), std::string::npos);
  EXPECT_NE(opened.find("https://example.com/a b?c=$HOME|"), std::string::npos);

  setenv("PATH", out.path.c_str(), 1);
  EXPECT_EQ(macos::open_external_url("https://example.com").error(),
            "Failed to open browser: No such file or directory (os error 2)");
}
