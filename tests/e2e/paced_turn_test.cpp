// A turn plays over its eleven frames at the display's rate. No swap waits
// for a refresh on Xvfb (nor under Wine on it), so only the pacing under
// SwapBuffers keeps a turn from being over within a few milliseconds.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
class PacedTurn : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kX; }
};

// The frame that reads the key draws the turn's first step (by 0); nine more
// frames bring it to its last picture, each presented no sooner than one
// refresh period after the one before. The deadline rule may start a frame up
// to one period early, when the frame before it ran late, and a thirty-second
// of a period early, when the display itself paced the swap; at 60 Hz (the
// rate assumed when the display reports none) that leaves at least eight
// periods less a little from the key press to the turned picture, however
// loaded the machine: a slow machine only makes it longer.
constexpr Milliseconds kShortestTurn{120};

// How long the turned puzzle is watched for a turn that should not come.
constexpr Milliseconds kNothingMoreTime{500};

TEST_F(PacedTurn, TheTurnedPictureComesNoSoonerThanEightRefreshPeriodsAfterThePress) {
  CubeModel turned;
  turned.turn(Turn::Top);
  const Picture before = capturePuzzle(x);

  const Clock::time_point pressed = Clock::now();
  ASSERT_TRUE(pressUntilChange(x, XK_h, before, kTurnTimeout))
      << "pressing H changed nothing on the screen; the program " << describe(program);
  const std::string shown = pollUntil(kTurnTimeout, "the top turn", [&] {
    return mismatchedSamples(capturePuzzle(x), turned, kStartCamera).empty();
  });
  const auto took = std::chrono::duration_cast<Milliseconds>(Clock::now() - pressed);
  ASSERT_EQ(shown, "") << "the program " << describe(program);
  EXPECT_GE(took, kShortestTurn) << "the turn was on the screen in " << took.count() << " ms";

  // And it stays turned once: the key was released before the turn ended, so
  // nothing turns after it.
  std::vector<std::string> wrong;
  EXPECT_NE(pollUntil(kNothingMoreTime, "a move after the top turn",
                      [&] {
                        wrong = mismatchedSamples(capturePuzzle(x), turned, kStartCamera);
                        return !wrong.empty();
                      }),
            "")
      << "the puzzle moved on after its one top turn:\n"
      << joined(wrong);
}

}  // namespace
}  // namespace e2e
