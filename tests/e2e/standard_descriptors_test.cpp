// The program started with stdin, stdout or stderr closed, as some launchers
// and service managers leave them: it runs and ends as with them open, on X
// and on Wayland. A library writes on stderr meanwhile (Mesa's loader, asked
// to say what it loads), as drivers do on a user's system; where the display
// connection has taken a closed descriptor's number, that goes into the
// connection.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

struct ClosedDescriptors {
  const char* name;
  std::vector<int> fds;
  bool box;  // the program shows its error box, else its puzzle
};

const ClosedDescriptors kClosedDescriptors[] = {
    {"Stdin", {0}, false},         {"Stdout", {1}, false},
    {"Stderr", {2}, false},        {"AllThree", {0, 1, 2}, false},
    {"StdinAtTheBox", {0}, true},  {"StdoutAtTheBox", {1}, true},
    {"StderrAtTheBox", {2}, true}, {"AllThreeAtTheBox", {0, 1, 2}, true},
};

class StartedWithClosedDescriptors : public ProgramOnItsOwnDisplay,
                                     public ::testing::WithParamInterface<ClosedDescriptors> {
 protected:
  unsigned needs() const override { return kSdlBackend; }

  // Starts the program with the row's descriptors closed; at the box, with
  // its context refused: no GLX on X, at most OpenGL 1.0 on Wayland.
  void startWithClosedDescriptors() {
    const bool box = GetParam().box;
    DisplayStart how;
    how.glx = !box;
    ASSERT_NO_FATAL_FAILURE(startDisplay(how));
    Launch changes;
    changes.setEnv = {{"LIBGL_DEBUG", "verbose"}};
    if (box && testingOnWayland()) {
      changes.setEnv.emplace_back("MESA_GL_VERSION_OVERRIDE", "1.0");
    }
    Launch launch = programLaunch(changes);
    launch.closedFds = GetParam().fds;
    ASSERT_EQ(program.start(launch), "");
  }

  // Waits for the error box and dismisses it as its user does.
  void dismissTheBox() {
    if (testingOnWayland()) {
      ASSERT_TRUE(compositor.waitForWindow(kErrorBoxOnWayland, startTimeout()))
          << "no error box was shown; the program " << describe(program);
      EXPECT_EQ(compositor.command(kErrorBoxOnWayland + " kill"), "");
      return;
    }
    const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
    ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);
    x.sendDeleteWindow(*box);
  }
};

TEST_P(StartedWithClosedDescriptors, EndsAsWithThemOpen) {
  ASSERT_NO_FATAL_FAILURE(startWithClosedDescriptors());
  if (GetParam().box) {
    ASSERT_NO_FATAL_FAILURE(dismissTheBox());
    ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after its box was closed"));
    return;
  }
  ASSERT_NO_FATAL_FAILURE(waitForFirstFrame());
  const auto solved =
      waitForExpected(screen(), program, viewOf(CubeModel{}, kStartCamera), nullptr, kTurnTimeout);
  EXPECT_TRUE(solved.picture) << "the first picture: " << solved.failure;
  closeMainWindow();
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after its window was closed"));
}

INSTANTIATE_TEST_SUITE_P(EachWay, StartedWithClosedDescriptors,
                         ::testing::ValuesIn(kClosedDescriptors), CaseName());

}  // namespace
}  // namespace e2e
