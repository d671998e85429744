// The ten turn keys pressed on the real keyboard, from the start camera
// (facing the z+ side), and what each turn leaves on the screen. The expected
// picture always comes from the tests' own sticker model (cube_model.h),
// turned the way each kind turns, and projected with the start camera: the
// visible sides are the front, the top and the right, and every one of their
// 27 stickers is checked at its centre and near its corners.
//
// The keys are key positions: on a French layout they sit where they sit on
// a US one, whatever letter they carry. And a key counts only while the
// program's window has the keyboard focus.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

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
const TurnKey kTopKey = kStartBindings[0];

// One press of `key` from the picture `before`, at rest, and the picture of
// `after` that the turn leaves; nothing after a failure, which it reports.
std::optional<Picture> turnOnce(Screen& x, ChildProcess& program, const TurnKey& key,
                                const Picture& before, const CubeModel& after) {
  if (!pressUntilChange(x, key.keysym, before, kTurnTimeout)) {
    ADD_FAILURE() << "pressing " << key << " changed nothing on the screen; the program "
                  << describe(program);
    return std::nullopt;
  }
  Outcome outcome = waitForExpected(x, program, viewOf(after, kStartCamera), &before, kTurnTimeout);
  if (!outcome.picture) {
    ADD_FAILURE() << "after pressing " << key << ": " << outcome.failure;
  }
  return outcome.picture;
}

class TurnKeyFromStart : public KeyboardProgram, public ::testing::WithParamInterface<TurnKey> {
 protected:
  unsigned needs() const override { return kAnyRun; }
};

TEST_P(TurnKeyFromStart, OnePressTurnsItsSlabOnceInItsSense) {
  const TurnKey& key = GetParam();
  CubeModel model;
  model.turn(key.turn);
  EXPECT_TRUE(turnOnce(screen(), program, key, capturePuzzle(screen()), model));
}

// The top key's case is the smoke set's, below; the other nine are here.
INSTANTIATE_TEST_SUITE_P(EachKey, TurnKeyFromStart,
                         ::testing::ValuesIn(std::begin(kStartBindings) + 1,
                                             std::end(kStartBindings)),
                         CaseName());

TEST_F(Smoke, TopKeyTurnsTheTopOnceInItsSense) {
  CubeModel model;
  model.turn(kTopKey.turn);
  EXPECT_TRUE(turnOnce(screen(), program, kTopKey, capturePuzzle(screen()), model));
}

// The front, top and right sides go through four pictures under repeated top
// turns, from none to three; the index is the number of top turns mod 4.
class TopTurns {
 public:
  TopTurns() {
    CubeModel state;
    for (int k = 0; k < 4; ++k) {
      views_.push_back(viewOf(state, kStartCamera));
      state.turn(Turn::Top);
    }
  }
  const Expectation& operator[](int turns) const {
    return views_[static_cast<std::size_t>(turns % 4)];
  }
  // How many top turns (mod 4) `picture` shows, if any.
  std::optional<int> shown(const Picture& picture) const {
    for (int k = 0; k < 4; ++k) {
      if ((*this)[k].differences(picture).empty()) {
        return k;
      }
    }
    return std::nullopt;
  }
  // `turns` top turns as the outcome of a wait on which other numbers of top
  // turns may pass first: only a puzzle at rest in none of the four states
  // counts as wrong.
  Expectation passingThrough(int turns) const {
    return {(*this)[turns].differences, [this](const Picture& picture) {
              return atRest(picture, kStartCamera) && !shown(picture);
            }};
  }

 private:
  std::vector<Expectation> views_;
};

// Room for several turns at 60 frames per second.
constexpr Milliseconds kNoFurtherTurnWatch{1000};

// Once the top key has stopped counting, with `from` top turns done or under
// way, the puzzle comes to rest at `from` or `from + 1` (a turn may have
// begun in a frame that still saw the key) and goes no further. The number of
// top turns (mod 4) it rests at; nothing after a failure, which it reports.
std::optional<int> expectTurnsStop(Screen& x, ChildProcess& program, const TopTurns& tops, int from,
                                   const char* event) {
  const auto allowed = [from](int k) { return k == from % 4 || k == (from + 1) % 4; };
  std::optional<int> seen;
  if (pollUntil(kNoFurtherTurnWatch, "a further top turn", [&] {
        seen = tops.shown(capturePuzzle(x));
        return seen && !allowed(*seen);
      }).empty()) {
    ADD_FAILURE() << event << " with " << from << " top turns done or under way, the picture "
                  << "came to " << *seen << " (mod 4): the key still turned the top";
    return std::nullopt;
  }
  const Expectation eitherAllowed = {[&](const Picture& picture) {
                                       const std::optional<int> shown = tops.shown(picture);
                                       return shown && allowed(*shown)
                                                  ? std::vector<std::string>{}
                                                  : tops[from + 1].differences(picture);
                                     },
                                     tops.passingThrough(from).atRest};
  const Outcome rest = waitForExpected(x, program, eitherAllowed, nullptr, kTurnTimeout);
  if (!rest.picture) {
    ADD_FAILURE() << event << " the puzzle did not come to rest at " << from << " or " << from + 1
                  << " top turns: " << rest.failure;
    return std::nullopt;
  }
  return tops.shown(*rest.picture);
}

class TurnKeys : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kAnyRun; }
};

// Each turn after the first works on cubies that earlier turns have moved:
// the program must find them where they went, in every slab.
TEST_F(TurnKeys, TenTurnsInARowEachMoveTheCubiesWhereTheEarlierOnesLeftThem) {
  const TurnKey sequence[] = {kStartBindings[0], kStartBindings[2], kStartBindings[4],
                              kStartBindings[6], kStartBindings[8], kStartBindings[1],
                              kStartBindings[5], kStartBindings[3], kStartBindings[7],
                              kStartBindings[9]};
  CubeModel model;
  Picture before = capturePuzzle(screen());
  int done = 0;
  for (const TurnKey& key : sequence) {
    SCOPED_TRACE(::testing::Message() << "turn " << done + 1 << ", " << key);
    model.turn(key.turn);
    const std::optional<Picture> after = turnOnce(screen(), program, key, before, model);
    ASSERT_TRUE(after);
    before = *after;
    ++done;
  }
}

// Held down, a turn key starts its turn again as soon as the last one ends:
// the puzzle comes to two top turns with H held once. After the release the
// turn under way ends, and no other starts.
TEST_F(TurnKeys, HeldKeyRepeatsItsTurnUntilReleased) {
  const TopTurns tops;
  screen().pressKey(XK_h);
  const Outcome two =
      waitForExpected(screen(), program, tops.passingThrough(2), nullptr, kTurnTimeout);
  screen().releaseKey(XK_h);
  ASSERT_TRUE(two.picture) << "with H held, the puzzle did not come to two top turns: "
                           << two.failure;
  expectTurnsStop(screen(), program, tops, 2, "after H was released");
}

// A window whose keyboard focus is taken by another X client, as a window
// manager moves it: the held key no longer counts, and the program has no key
// down when the focus comes back, although the key went up while it was away.
class FocusLoss : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(FocusLoss, HeldKeyStopsTurningWhenTheWindowLosesTheFocusAndNoKeyStaysDown) {
  const TopTurns tops;
  const Picture start = capturePuzzle(x);
  x.pressKey(XK_h);
  ASSERT_TRUE(waitForChange(x, start, kTurnTimeout))
      << "holding H changed nothing; the program " << describe(program);

  // Another client's window, outside the program's, takes the focus.
  XConnection other;
  ASSERT_EQ(other.open(server.displayName()), "");
  Display* display = other.display();
  const Window elsewhere =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 900, 650, 100, 100, 0, 0, 0);
  XMapWindow(display, elsewhere);
  XSync(display, False);
  other.focus(elsewhere);
  const std::optional<int> rest =
      expectTurnsStop(x, program, tops, 1, "once another window had the focus,");
  ASSERT_TRUE(rest);

  x.releaseKey(XK_h);
  x.focus(window);
  const Picture rested = capturePuzzle(x);
  EXPECT_FALSE(waitForChange(x, rested, kNoFurtherTurnWatch))
      << "with the focus back and no key down, the puzzle turned";

  CubeModel model;
  for (int k = 0; k <= *rest; ++k) {
    model.turn(Turn::Top);
  }
  EXPECT_TRUE(turnOnce(x, program, kTopKey, rested, model)) << "one press of H with the focus back";
}

// The French AZERTY layout, set before the program starts: the key at the Q
// position carries A, the one at the A position Q.
class FrenchLayout : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kAnyRun; }
  const char* keyboardLayout() const override { return "fr"; }
};

TEST_F(FrenchLayout, TheKeyCarryingAAtTheQPositionTurnsTheFacingLayerAndTheOneCarryingQNothing) {
  // "AD01" is the Q position, the first letter of the upper row; "AC01" the
  // A position.
  ASSERT_EQ(screen().keyPositionOf(XK_a), "AD01") << "the French layout did not take effect";
  ASSERT_EQ(screen().keyPositionOf(XK_q), "AC01") << "the French layout did not take effect";

  const Picture before = capturePuzzle(screen());
  screen().pressKey(XK_q);
  EXPECT_FALSE(waitForChange(screen(), before, Milliseconds(500)))
      << "the key that carries Q, at the A position, changed the picture";
  screen().releaseKey(XK_q);

  CubeModel model;
  model.turn(Turn::Front);
  EXPECT_TRUE(turnOnce(screen(), program, {"A on AZERTY", XK_a, Turn::Front}, before, model));
}

}  // namespace
}  // namespace e2e
