// The space bar scrambles: fifty instant turns in one frame. What they are
// cannot be known from outside (they follow the clock), so the test checks
// what any scramble must leave: every cubie back on the grid, the colours of
// a real puzzle, in no solved pattern, and a keyboard that turns again.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// Orders colours, so that they can key a map or fill a set.
struct ByChannels {
  bool operator()(const Rgb& a, const Rgb& b) const {
    return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
  }
};

class SpaceBar : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kAnyRun; }
  // One short press of the space bar, and the first picture it changes. A
  // scramble is instant, so that picture shows a whole one; frames that saw
  // the key before its release may show others after it.
  std::optional<Picture> scramble() {
    const Picture before = capturePuzzle(screen());
    std::optional<Picture> after = pressUntilChange(screen(), XK_space, before, kTurnTimeout);
    if (!after) {
      ADD_FAILURE() << "pressing the space bar changed nothing; the program " << describe(program);
    }
    return after;
  }
};

TEST_F(SpaceBar, OnePressLeavesEveryCubieOnTheGridInNoSolvedPattern) {
  const std::optional<Picture> scrambled = scramble();
  ASSERT_TRUE(scrambled);
  const auto shown = stickersShown(*scrambled, kStartCamera);
  ASSERT_EQ(shown.size(), 27U) << "the start camera sees three whole sides";

  // A cubie left part-way round would show a gap, a black inner face or two
  // colours across one sticker.
  std::map<Rgb, int, ByChannels> count;
  std::map<std::tuple<int, int, int>, std::set<Rgb, ByChannels>> perSide;  // by outward normal
  for (const auto& [sticker, colour] : shown) {
    EXPECT_TRUE(colour) << describeSticker(sticker)
                        << " does not show one sticker colour all over; at its centre "
                        << describeColour(scrambled->at(
                               pixelContaining(projectStartView(pointOn(sticker, 0.0, 0.0)))));
    if (colour) {
      ++count[*colour];
      perSide[{sticker.normal.x, sticker.normal.y, sticker.normal.z}].insert(*colour);
    }
  }
  std::set<Rgb, ByChannels> all;
  for (const auto& [colour, n] : count) {
    EXPECT_LE(n, 9) << describeColour(colour) << " shows on " << n
                    << " of 27 stickers: a puzzle has nine of each";
    all.insert(colour);
  }
  bool mixed = false;
  for (const auto& [side, colours] : perSide) {
    mixed = mixed || colours.size() > 1;
  }
  EXPECT_TRUE(mixed) << "each visible side still shows one colour";
  EXPECT_GE(all.size(), 4U) << "the three visible sides show only " << all.size() << " colours";
}

// The scramble leaves the keyboard unlocked and the cube's bookkeeping
// whole: a top turn afterwards moves what the screen showed where a top turn
// takes it. Only what the screen showed can be predicted; the hidden stickers
// are not compared.
TEST_F(SpaceBar, TurnAfterAScrambleMovesTheStickersItShowed) {
  ASSERT_TRUE(scramble());
  // Frames that saw the space bar before its release may scramble again,
  // and one of them may pass unseen. A first top turn starts only after them
  // all, and nothing comes after it: the picture at rest at its end is the
  // state that the turn checked here starts from.
  const std::optional<Picture> turning = pressUntil(
      screen(), XK_h, [](const Picture& picture) { return !atRest(picture, kStartCamera); },
      kTurnTimeout);
  ASSERT_TRUE(turning) << "pressing H after the scramble started no turn; the program "
                       << describe(program);
  const std::optional<Picture> scrambled = waitUntil(
      screen(), [](const Picture& picture) { return atRest(picture, kStartCamera); }, kTurnTimeout);
  ASSERT_TRUE(scrambled) << "the top turn after the scramble did not come to rest; the program "
                         << describe(program);

  CubeModel model;
  const std::vector<Sticker> everySticker = model.stickers();
  for (const Sticker& sticker : everySticker) {
    model.paint(sticker, kUnknown);
  }
  for (const auto& [sticker, colour] : stickersShown(*scrambled, kStartCamera)) {
    ASSERT_TRUE(colour) << describeSticker(sticker) << " shows no one sticker colour";
    model.paint(sticker, *colour);
  }
  model.turn(Turn::Top);
  ASSERT_TRUE(pressUntilChange(screen(), XK_h, *scrambled, kTurnTimeout))
      << "pressing H once more changed nothing; the program " << describe(program);
  const Outcome turned =
      waitForExpected(screen(), program, viewOf(model, kStartCamera), &*scrambled, kTurnTimeout);
  EXPECT_TRUE(turned.picture) << "the scrambled picture turned by a top turn did not show: "
                              << turned.failure;
}

}  // namespace
}  // namespace e2e
