/*
 * Captures what the error log writes to the process's standard error and compares it byte for
 * byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/error_log.hpp"

namespace tolvane::support {
namespace {

// What the function writes to standard error, caught through a pipe.
std::string written_by(std::string_view message) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  // Kept so that standard error can be put back once the message has been written.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(pipe_ends[1], STDERR_FILENO);
  write_error_log(message);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  // Both copies of the write end are closed by now, so read returns 0 after the last byte. With
  // one still open this loop would block.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  ::close(pipe_ends[0]);
  return text;
}

TEST(ErrorLog, WritesOneErrorLineWhateverTheMessageHolds) {
  EXPECT_EQ(written_by("TOLVANE Private host stopped unexpectedly: gone"),
            "ERROR TOLVANE Private host stopped unexpectedly: gone\n");
  // Each line break inside the message becomes one space, so "\r\n" gives two before the closing
  // newline.
  EXPECT_EQ(written_by("two\nlines\r\n"), "ERROR two lines  \n");
}

}  // namespace
}  // namespace tolvane::support
