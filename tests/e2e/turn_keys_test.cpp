// The ten turn keys pressed on the real keyboard, from the start camera
// (facing the z+ side), and what each turn leaves on the screen. The expected
// picture always comes from the tests' own sticker model (cube_model.h),
// turned the way each kind turns, and projected with the start camera: the
// visible sides are the front, the top and the right, and every one of their
// 27 stickers is checked at its centre and near its corners.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct TurnKey {
  const char* name;  // the key's position on a US keyboard
  KeySym keysym;
  Turn turn;  // what it turns while the z+ side faces the viewer
};
std::ostream& operator<<(std::ostream& out, const TurnKey& key) {
  return out << key.name << " (" << key.turn << ')';
}

// Facing the z+ side, the side keys turn the layer on the viewer's right (D),
// the facing layer itself (Q), the opposite one (R), the left one (G); C and
// Y the middle slab along x, X and Z the one along z.
const TurnKey kStartBindings[] = {
    {"H", XK_h, Turn::Top},     {"B", XK_b, Turn::Bottom},
    {"D", XK_d, Turn::Right},   {"G", XK_g, Turn::Left},
    {"Q", XK_q, Turn::Front},   {"R", XK_r, Turn::Back},
    {"C", XK_c, Turn::MiddleX}, {"Y", XK_y, Turn::MiddleXInverse},
    {"X", XK_x, Turn::MiddleZ}, {"Z", XK_z, Turn::MiddleZInverse},
};

// One press of `key`, from the settled picture `before`, and the picture that
// the turn leaves; nothing after a failure, which it reports.
std::optional<Picture> pressForOneTurn(XConnection& x, ChildProcess& program, const TurnKey& key,
                                       const Picture& before) {
  if (!pressUntilChange(x, key.keysym, before, kTurnTimeout)) {
    ADD_FAILURE() << "pressing " << key << " changed nothing on the screen; the program "
                  << describe(program);
    return std::nullopt;
  }
  std::optional<Picture> after = waitForSettled(x, &before, kTurnTimeout);
  if (!after) {
    ADD_FAILURE() << "after pressing " << key << " the picture did not settle within "
                  << kTurnTimeout.count() << " ms; the program " << describe(program);
  }
  return after;
}

class TurnKeyFromStart : public KeyboardProgram, public ::testing::WithParamInterface<TurnKey> {};

TEST_P(TurnKeyFromStart, OnePressTurnsItsSlabOnceInItsSense) {
  const TurnKey& key = GetParam();
  const Picture before = capturePuzzle(x);
  const std::optional<Picture> after = pressForOneTurn(x, program, key, before);
  ASSERT_TRUE(after);

  CubeModel model;
  model.turn(key.turn);
  const std::vector<std::string> wrong = mismatchedSamples(*after, model, kStartCamera);
  EXPECT_TRUE(wrong.empty()) << "after one press of " << key << ", " << wrong.size() << " of "
                             << model.samples(kStartCamera).size()
                             << " points differ from the model:\n"
                             << joined(wrong);
}

INSTANTIATE_TEST_SUITE_P(EachKey, TurnKeyFromStart, ::testing::ValuesIn(kStartBindings),
                         CaseName());

using TurnKeys = KeyboardProgram;

// Each turn after the first works on cubies that earlier turns have moved:
// the program must find them where they went, in every slab.
TEST_F(TurnKeys, TenTurnsInARowEachMoveTheCubiesWhereTheEarlierOnesLeftThem) {
  const TurnKey sequence[] = {kStartBindings[0], kStartBindings[2], kStartBindings[4],
                              kStartBindings[6], kStartBindings[8], kStartBindings[1],
                              kStartBindings[5], kStartBindings[3], kStartBindings[7],
                              kStartBindings[9]};
  CubeModel model;
  Picture before = capturePuzzle(x);
  int done = 0;
  for (const TurnKey& key : sequence) {
    SCOPED_TRACE(::testing::Message() << "turn " << done + 1 << ", " << key);
    const std::optional<Picture> after = pressForOneTurn(x, program, key, before);
    ASSERT_TRUE(after);
    model.turn(key.turn);
    const std::vector<std::string> wrong = mismatchedSamples(*after, model, kStartCamera);
    ASSERT_TRUE(wrong.empty()) << wrong.size() << " points differ from the model:\n"
                               << joined(wrong);
    before = *after;
    ++done;
  }
}

// Held down, a turn key starts its turn again as soon as the last one ends.
// The front, top and right sides go through four pictures under repeated top
// turns; the test follows which one the screen shows while the key is down.
TEST_F(TurnKeys, HeldKeyRepeatsItsTurnUntilReleased) {
  constexpr Milliseconds kHold{1000};  // room for about five turns at 60 frames per second
  std::vector<CubeModel> states(4);
  for (std::size_t k = 1; k < states.size(); ++k) {
    states[k] = states[k - 1];
    states[k].turn(Turn::Top);
  }
  // The sample points are the same in every state; their colours are not.
  std::vector<Pixel> where;
  for (const StickerSample& sample : states[0].samples(kStartCamera)) {
    where.push_back(sample.pixel);
  }
  std::vector<std::vector<Rgb>> expected;
  for (const CubeModel& state : states) {
    expected.emplace_back();
    for (const Pixel& pixel : where) {
      expected.back().push_back(state.colourSeen(kStartCamera, pixelCentre(pixel)));
    }
  }
  // Which of the four states the colours at `where` show, if any; mid-turn
  // pictures show none, or the state before or after the turn.
  const auto stateShown = [&](const std::vector<Rgb>& colours) -> std::optional<int> {
    for (std::size_t k = 0; k < expected.size(); ++k) {
      bool all = colours.size() == expected[k].size();
      for (std::size_t i = 0; i < colours.size() && all; ++i) {
        all = near(colours[i], expected[k][i], kChannelTolerance);
      }
      if (all) {
        return static_cast<int>(k);
      }
    }
    return std::nullopt;
  };

  int shown = 0;
  int turns = 0;
  std::vector<int> steps;  // how far each change of state went, in turns
  x.pressKey(XK_h);
  const Clock::time_point release = Clock::now() + kHold;
  while (Clock::now() < release) {
    if (const std::optional<int> now = stateShown(x.pixels(where)); now && *now != shown) {
      steps.push_back((*now - shown + 4) % 4);
      turns += steps.back();
      shown = *now;
    }
    std::this_thread::sleep_for(Milliseconds(2));
  }
  x.releaseKey(XK_h);

  EXPECT_GE(turns, 2) << "holding H for " << kHold.count() << " ms gave " << turns << " turns";
  for (const int step : steps) {
    EXPECT_EQ(step, 1) << "the picture jumped by " << step
                       << " quarter turns at once: a turn missed or went the other way";
  }
  // The turn that runs at the release goes on to its end, and no other starts.
  const std::optional<Picture> settled = waitForSettled(x, nullptr, kTurnTimeout);
  ASSERT_TRUE(settled) << "the program " << describe(program);
  const std::optional<int> final = stateShown([&] {
    std::vector<Rgb> colours;
    for (const Pixel& pixel : where) {
      colours.push_back(settled->at(pixel));
    }
    return colours;
  }());
  ASSERT_TRUE(final) << "after the release the picture shows no whole number of top turns:\n"
                     << joined(mismatchedSamples(*settled, states[static_cast<std::size_t>(shown)],
                                                 kStartCamera));
  EXPECT_TRUE(*final == shown || *final == (shown + 1) % 4)
      << "while H was down the picture came to " << shown << " top turns (mod 4), after the "
      << "release it shows " << *final;
}

}  // namespace
}  // namespace e2e
