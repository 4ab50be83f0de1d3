/*
 * Runs build_configuration_or_exit with a builder that succeeds and notes facts about the thread
 * it runs on, then with one that fails and must end the process.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "app/start.hpp"

using namespace tolvane;
using namespace tolvane::app;

TEST(ConfigurationThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
  size_t stack_size = 0;
  char name[16] = {};
  std::thread::id builder_thread;
  auto config = build_configuration_or_exit([&]() -> Result<ApplicationConfiguration> {
    // Read inside the builder because pthread_self() names the calling thread; the captured locals
    // are looked at only after the call has returned.
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    builder_thread = std::this_thread::get_id();
    ApplicationConfiguration built;
    built.product_name = "built";
    return built;
  });
  EXPECT_EQ(config.product_name, "built");  // joined: the result is there on return
  EXPECT_NE(builder_thread, std::this_thread::get_id());
  EXPECT_EQ(stack_size, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "gen-config");
}

TEST(ConfigurationThreadDeathTest, AFailedBuildWritesOneLineAndExitsWith101) {
  // The threadsafe style starts the test binary afresh for the child process instead of only
  // forking, which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_configuration_or_exit([]() -> Result<ApplicationConfiguration> { return fail("bad manifest"); }),
              ::testing::ExitedWithCode(101), "^Creating the generated configuration failed fatally: bad manifest\n$");
}
