// Two copies of the program on one display: they run side by side, and
// each closes on its own.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

class TwoInstances : public RunningProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(TwoInstances, RunSideBySideAndEachClosesOnItsOwn) {
  ChildProcess& first = program;
  ChildProcess second;
  ASSERT_EQ(second.start(programLaunch()), "");

  std::vector<Window> windows;
  ASSERT_EQ(
      pollUntil(startTimeout(), "two windows",
                [&] { return (windows = x.findWindows(kMainWindowTitle, true)).size() == 2; }),
      "")
      << "the second program " << describe(second);

  // Closing one window ends its program alone; the other goes on showing.
  x.sendDeleteWindow(windows[0]);
  ChildProcess* closed = nullptr;
  ASSERT_EQ(pollUntil(kExitTimeout, "the end of one program",
                      [&] {
                        closed = first.waitForExit(Milliseconds(0))    ? &first
                                 : second.waitForExit(Milliseconds(0)) ? &second
                                                                       : nullptr;
                        return closed != nullptr;
                      }),
            "");
  ChildProcess& other = closed == &first ? second : first;
  EXPECT_FALSE(other.waitForExit(Milliseconds(0))) << "the other program " << describe(other);
  EXPECT_EQ(x.findWindows(kMainWindowTitle, true), std::vector<Window>{windows[1]});

  x.sendDeleteWindow(windows[1]);
  for (ChildProcess* copy : {closed, &other}) {
    ASSERT_NO_FATAL_FAILURE(expectEnds(*copy, exitedWith(0), "after its window was closed"));
  }
}

}  // namespace
}  // namespace e2e
