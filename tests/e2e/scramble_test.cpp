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
  // One short press of the space bar, and the picture it leaves.
  std::optional<Picture> scramble() {
    const Picture before = capturePuzzle(x);
    if (!pressUntilChange(x, XK_space, before, kTurnTimeout)) {
      ADD_FAILURE() << "pressing the space bar changed nothing; the program " << describe(program);
      return std::nullopt;
    }
    std::optional<Picture> after = waitForSettled(x, &before, kTurnTimeout);
    if (!after) {
      ADD_FAILURE() << "the picture did not settle after the space bar; the program "
                    << describe(program);
    }
    return after;
  }

  // The colour that each visible sticker shows at all its sample points, or
  // nothing for one whose points disagree or show no sticker colour.
  static std::vector<std::pair<Sticker, std::optional<Rgb>>> stickersShown(const Picture& picture) {
    std::vector<std::pair<Sticker, std::optional<Rgb>>> shown;
    const std::vector<StickerSample> samples = CubeModel().samples(kStartCamera);
    for (std::size_t i = 0; i < samples.size();) {
      const Sticker& sticker = samples[i].sticker;
      std::optional<Rgb> colour = stickerColourOf(picture.at(samples[i].pixel));
      std::size_t next = i + 1;
      for (; next < samples.size() && samples[next].sticker.cell == sticker.cell &&
             samples[next].sticker.normal == sticker.normal;
           ++next) {
        if (colour != stickerColourOf(picture.at(samples[next].pixel))) {
          colour.reset();
        }
      }
      shown.emplace_back(sticker, colour);
      i = next;
    }
    return shown;
  }
};

TEST_F(SpaceBar, OnePressLeavesEveryCubieOnTheGridInNoSolvedPattern) {
  const std::optional<Picture> scrambled = scramble();
  ASSERT_TRUE(scrambled);
  const auto shown = stickersShown(*scrambled);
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
  const std::optional<Picture> scrambled = scramble();
  ASSERT_TRUE(scrambled);
  CubeModel model;
  const std::vector<Sticker> everySticker = model.stickers();
  for (const Sticker& sticker : everySticker) {
    model.paint(sticker, kUnknown);
  }
  for (const auto& [sticker, colour] : stickersShown(*scrambled)) {
    ASSERT_TRUE(colour) << describeSticker(sticker) << " shows no one sticker colour";
    model.paint(sticker, *colour);
  }

  ASSERT_TRUE(pressUntilChange(x, XK_h, *scrambled, kTurnTimeout))
      << "pressing H after the scramble changed nothing; the program " << describe(program);
  const std::optional<Picture> turned = waitForSettled(x, &*scrambled, kTurnTimeout);
  ASSERT_TRUE(turned) << "the program " << describe(program);
  model.turn(Turn::Top);
  const std::vector<std::string> wrong = mismatchedSamples(*turned, model, kStartCamera);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " points differ from the scrambled picture "
                             << "turned by a top turn:\n"
                             << joined(wrong);
}

}  // namespace
}  // namespace e2e
