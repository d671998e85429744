// The harness's own behaviour where the system refuses it something: a
// start of a child process that fails half-way leaves this process as it
// was. Nothing here starts the program or a window system.
#include "tests/e2e/launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace e2e {
namespace {

// Far above what the harness holds at once.
constexpr int kDescriptorsLookedAt = 1024;

// The descriptors this process has open, found without opening one.
std::vector<int> openDescriptors() {
  std::vector<int> open;
  for (int fd = 0; fd < kDescriptorsLookedAt; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) {
      open.push_back(fd);
    }
  }
  return open;
}

// The lowest descriptor numbers that are free, as many as `count`: a new
// descriptor takes the lowest free one.
std::vector<int> freeDescriptors(std::size_t count) {
  std::vector<int> free;
  for (int fd = 0; fd < kDescriptorsLookedAt && free.size() < count; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      free.push_back(fd);
    }
  }
  return free;
}

struct Channels {
  const char* name;
  bool captureStderr;  // otherwise /dev/null is opened for it
  bool captureStdout;
  bool pipeStdin;
};

class ChildProcessStart : public ::testing::TestWithParam<Channels> {};

// The process may open only so many more descriptors (RLIMIT_NOFILE, as on
// a system whose limit is reached), from none up to what the start needs, so
// that each of its steps is the one refused in turn.
TEST_P(ChildProcessStart, LeavesNoDescriptorOpenWhereTheSystemRefusesOne) {
  Launch launch;
  launch.argv = {"true"};
  launch.captureStderr = GetParam().captureStderr;
  launch.captureStdout = GetParam().captureStdout;
  launch.pipeStdin = GetParam().pipeStdin;
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
  const std::vector<int> before = openDescriptors();

  bool refused = false;
  bool started = false;
  const std::vector<int> free = freeDescriptors(8);
  for (std::size_t allowed = 0; allowed < free.size() && !started; ++allowed) {
    SCOPED_TRACE(std::to_string(allowed) + " more descriptors allowed");
    {
      ChildProcess child;
      rlimit limited = usual;
      limited.rlim_cur = static_cast<rlim_t>(free[allowed]);
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
      const std::string failure = child.start(launch);
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
      started = failure.empty();
      refused = refused || !started;
      if (started) {
        EXPECT_TRUE(child.waitForExit(Milliseconds(10000))) << "the child did not end";
      }
    }
    EXPECT_EQ(openDescriptors(), before);
  }
  EXPECT_TRUE(refused) << "no start was refused a descriptor";
  EXPECT_TRUE(started) << "no start was given enough descriptors";
}

INSTANTIATE_TEST_SUITE_P(EachWay, ChildProcessStart,
                         ::testing::Values(Channels{"AllCaptured", true, true, true},
                                           Channels{"StderrToDevNull", false, true, true}),
                         CaseName());

}  // namespace
}  // namespace e2e
