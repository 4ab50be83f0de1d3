/*
 * Starts small shell scripts as child processes and compares the exit code, both captured streams
 * and the error text with fixed values. Tests that need a script register it by name with
 * FakeTools first, then start it by that bare name. A tool that starts but exits with a failure
 * code still yields a result, while one that cannot be started yields an error.
 */
#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "support/run_tool.hpp"

using namespace tolvane::support;
using tolvane::testing::FakeTools;

TEST(RunTool, CapturesBothStreamsAndTheExitCode) {
  FakeTools tools;
  tools.add("fake-ok", R"(echo "out $1 $2"; echo "err" >&2; exit 0)");
  tools.add("fake-fail", R"(echo partial; echo "bad thing" >&2; exit 3)");

  // Splitting "a b" at its space would make $2 "b" and lose the last word; expanding $HOME would
  // print its value instead.
  auto ok = run_tool("fake-ok", {"a b", "$HOME"});
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_TRUE(ok->success());
  EXPECT_EQ(ok->stdout_text, "out a b $HOME\n");  // arguments are passed without a shell
  EXPECT_EQ(ok->stderr_text, "err\n");

  auto failed = run_tool("fake-fail", {});
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->success());
  EXPECT_EQ(failed->exit_code, 3);
  EXPECT_EQ(failed->stdout_text, "partial\n");
  EXPECT_EQ(failed->stderr_text, "bad thing\n");
}

TEST(RunTool, MissingToolFailsWithTheSystemErrorText) {
  auto missing = run_tool("tolvane-no-such-tool", {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(RunTool, InvalidUtf8IsReplacedAndStdinIsEmpty) {
  FakeTools tools;
  // Octal 377 is byte 0xff, which UTF-8 never uses, so U+FFFD replaces it. The cat would add any
  // text found on stdin.
  tools.add("fake-bytes", R"(printf 'name\377\n'; cat)");
  auto output = run_tool("fake-bytes", {});
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->stdout_text, "name\xef\xbf\xbd\n");
}

TEST(RunTool, EnvironmentOverridesReachTheTool) {
  FakeTools tools;
  tools.add("fake-env", R"(echo "$LC_ALL")");
  auto output = run_tool("fake-env", {}, {{"LC_ALL", "C"}});
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->stdout_text, "C\n");
}

TEST(RunTool, LargeOutputOnBothStreamsDoesNotDeadlock) {
  FakeTools tools;
  tools.add("fake-loud", R"(i=0; while [ $i -lt 2000 ]; do echo "line $i of output text"; echo "line $i" >&2; i=$((i+1)); done)");
  auto output = run_tool("fake-loud", {});
  ASSERT_TRUE(output.has_value());
  // A stdout line takes 21 bytes plus the digits of i: 2000 * 21 + 6890 = 48890.
  EXPECT_GT(output->stdout_text.size(), 40000u);
  EXPECT_EQ(output->stdout_text.find("line 1999 of"), output->stdout_text.size() - std::string("line 1999 of output text\n").size());
}

TEST(RunTool, DetachedSpawnReportsAMissingTool) {
  EXPECT_FALSE(spawn_tool_detached("tolvane-no-such-tool", {}).has_value());
  FakeTools tools;
  tools.add("fake-quiet", "exit 0");
  EXPECT_TRUE(spawn_tool_detached("fake-quiet", {}).has_value());
}
