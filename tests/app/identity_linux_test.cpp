/*
 * Exercises the Linux lookups for machine id and device name and the opening of external
 * addresses. The machine id is read from a file in a temporary folder; the other two run programs,
 * which FakeTools replaces with small shell scripts. Results and errors are compared as text, so
 * the exact wording of each error is part of what is checked. Each test ends with a source or
 * program that does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/identity_linux.hpp"
#include "common/temp_dir.hpp"

using namespace tolvane::app;
using tolvane::testing::FakeTools;
using tolvane::testing::TempDir;

TEST(LinuxMachineId, FormatsTheMachineIdFileAsAUuid) {
  struct Case {
    std::string content;
    std::string expected;  // the id, or the error text once the path is put in
  };
  // Outer white space is trimmed and letter case is kept, but what remains must be 32 hex digits.
  // The refused cases include 31 digits, a UUID that already has hyphens, and 32 characters ending
  // in "z".
  const std::vector<Case> cases{
      {"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "linux-3d1219c7-c4c5-404a-aa1f-6d2a48adfda4"},
      {"  3D1219C7C4C5404AAA1F6D2A48ADFDA4  ", "linux-3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4"},
      {"", "Linux machine UUID was not found in @."},
      {"uninitialized\n", "Linux machine UUID was not found in @."},
      {"3d1219c7c4c5404aaa1f6d2a48adfda\n", "Linux machine UUID was not found in @."},
      {"3d1219c7-c4c5-404a-aa1f-6d2a48adfda4\n", "Linux machine UUID was not found in @."},
      {"3d1219c7c4c5404aaa1f6d2a48adfdaz\n", "Linux machine UUID was not found in @."},
  };
  TempDir dir;
  const auto file = dir.path / "machine-id";
  for (const auto& c : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read. Truncating removes the previous case's content.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    auto id = linux_os::get_machine_id(file);
    std::string expected = c.expected;
    // The temporary path is known only at run time, so the table holds "@" in its place.
    if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file.string());
    EXPECT_EQ(id ? *id : id.error(), expected) << c.content;
  }
  EXPECT_EQ(linux_os::get_machine_id(dir.path / "missing").error(),
            "Failed to read Linux machine id: No such file or directory (os error 2)");
}

TEST(LinuxDeviceName, IsTheTrimmedHostname) {
  struct Case {
    std::string hostname;
    std::string expected;
  };
  // Standard output is trimmed to give the name; on a failing exit, the standard error text goes
  // into the message.
  const std::vector<Case> cases{
      {"echo ' front-desk \t'", "front-desk"},
      {"echo 'cannot read name' >&2; exit 1", "Failed to read Linux hostname: cannot read name"},
      {"echo '   '", "Linux device name was empty."},
  };
  for (const auto& c : cases) {
    FakeTools tools;
    tools.add("hostname", c.hostname);
    auto name = linux_os::get_device_name();
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.hostname;
  }
  // This set has no hostname script, and PATH is narrowed to its folder so that the system's own
  // hostname is not found either.
  FakeTools tools;
  setenv("PATH", tools.dir.path.c_str(), 1);
  EXPECT_EQ(linux_os::get_device_name().error(), "Failed to read Linux hostname: No such file or directory (os error 2)");
}

TEST(LinuxOpenExternalUrl, HandsOnlyHttpAndHttpsAddressesToXdgOpen) {
  TempDir out;
  const auto log = out.path / "opened";
  FakeTools tools;
  tools.add("xdg-open", "printf '%s|' \"$@\" >> " + log.string());

  // The prefix test is strict: an upper-case scheme or a leading tab is enough for refusal.
  for (const char* refused : {"HTTP://example.com", "\thttps://example.com", "file:///etc/passwd", "javascript:alert(1)"}) {
    EXPECT_EQ(linux_os::open_external_url(refused).error(), "Only http and https URLs are supported.") << refused;
  }
  ASSERT_TRUE(linux_os::open_external_url("https://example.com/x").has_value());
  std::string opened;
  // The script may write after the call has returned, so the log is polled up to 200 times at 10
  // ms, about two seconds.
  for (int i = 0; i < 200 && opened.empty(); ++i) {
    std::ifstream in(log);
    opened.assign(std::istreambuf_iterator<char>(in), {});
    usleep(10000);
  }
  EXPECT_EQ(opened, "https://example.com/x|");

  // This folder has no xdg-open, so the program cannot be started.
  setenv("PATH", out.path.c_str(), 1);
  EXPECT_EQ(linux_os::open_external_url("https://example.com").error(),
            "Failed to open browser: No such file or directory (os error 2)");
}
