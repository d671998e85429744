// What other clients do to the program's window behind its back: destroy
// it, while it shows or while it is hidden, which ends the program in order
// as its user's close does; and hide it and show it again, as a window
// manager does, while the program waits and then draws the puzzle as it was.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/process_state.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

struct Destruction {
  const char* name;
  bool hidden;  // the window is unmapped first, so the program waits for events
};

class WindowDestroyed : public RunningProgram, public ::testing::WithParamInterface<Destruction> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(WindowDestroyed, EndsTheProgramInOrderWithStatusZeroAndNoXError) {
  if (GetParam().hidden) {
    x.unmap(window);
    long lastSeen = -1;
    ASSERT_TRUE(settlesIntoWaitingForInput(program.pid(), startTimeout(), lastSeen))
        << "last seen in system call " << lastSeen;
  }
  x.destroyWindow(window);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after its window was destroyed"));
  const std::string& text = program.stderrText();
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  EXPECT_EQ(nothingOfItsOwn(text), "");
}

INSTANTIATE_TEST_SUITE_P(EachState, WindowDestroyed,
                         ::testing::Values(Destruction{"Shown", false},
                                           Destruction{"Hidden", true}),
                         CaseName());

class WindowFromOutside : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(WindowFromOutside, HiddenItWaitsAndShownAgainItDrawsThePuzzleAsItWas) {
  // A turned top layer, so that a program that started afresh would show.
  const Picture start = capturePuzzle(x);
  ASSERT_TRUE(pressUntilChange(x, XK_h, start, kTurnTimeout))
      << "the program " << describe(program);
  CubeModel turned;
  turned.turn(Turn::Top);
  const auto turnedOnce =
      waitForExpected(x, program, viewOf(turned, kStartCamera), &start, kTurnTimeout);
  ASSERT_TRUE(turnedOnce.picture) << "the top turn: " << turnedOnce.failure;
  const Picture& before = *turnedOnce.picture;

  // Unmapped, as a window manager does to a window it iconifies.
  x.unmap(window);
  long lastSeen = -1;
  EXPECT_TRUE(settlesIntoWaitingForInput(program.pid(), startTimeout(), lastSeen))
      << "while its window is hidden the program goes on running (last seen in system call "
      << lastSeen << ", -1 for none)";

  x.map(window);
  Picture after;
  EXPECT_EQ(pollUntil(startTimeout(), "the puzzle as it was",
                      [&] { return samePicture(after = capturePuzzle(x), before); }),
            "")
      << "shown again, the window does not show the puzzle as it was:\n"
      << joined(mismatchedSamples(after, turned, kStartCamera));
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);
}

}  // namespace
}  // namespace e2e
