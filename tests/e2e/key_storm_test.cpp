// Input nobody plans: every key of the keyboard pressed and released at
// random, many at once, while turns run; and the window closed while keys are
// down. The program must neither crash nor hang: it keeps drawing, and
// WM_DELETE_WINDOW still ends it at once with status 0.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the program ends with status 0 within kExitTimeout of the request
// to close; fails the test otherwise.
void expectClosesCleanly(XConnection& x, ChildProcess& program, Window window) {
  x.sendDeleteWindow(window);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after WM_DELETE_WINDOW"));
}

class KeyStorm : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kX; }
};

TEST_F(KeyStorm, TenSecondsOfRandomKeysLeaveTheProgramDrawingAndClosable) {
  constexpr Milliseconds kStorm{10000};
  constexpr Milliseconds kStep{4};
  // No key stays down longer, so that no keyboard accessibility feature of
  // the server (slow keys after a long Shift) changes how later keys arrive.
  constexpr Milliseconds kLongestHold{1000};
  constexpr int kMostHeld = 12;
  constexpr Milliseconds kLookInterval{100};

  const std::vector<KeyCode> everyKey = x.mappedKeycodes();
  ASSERT_GT(everyKey.size(), 100U)
      << "the server's keymap maps only " << everyKey.size() << " keycodes";
  // The program's keys, drawn more often than the rest so that it has work
  // all through.
  std::vector<KeyCode> boundKeys;
  for (const KeySym keysym :
       std::initializer_list<KeySym>{XK_Up, XK_Down, XK_Left, XK_Right, XK_h, XK_b, XK_d, XK_r,
                                     XK_g, XK_q, XK_c, XK_x, XK_y, XK_z, XK_space}) {
    const std::optional<KeyCode> keycode = x.keycodeOf(keysym);
    ASSERT_TRUE(keycode) << "no key carries keysym " << keysym;
    boundKeys.push_back(*keycode);
  }

  // A fixed seed: a failure comes back on the next run.
  std::mt19937 random(20240611U);
  std::vector<Clock::time_point> pressedAt(256);
  std::vector<KeyCode> held;
  int presses = 0;
  std::size_t mostHeld = 0;

  const Clock::time_point start = Clock::now();
  const Picture first = capturePuzzle(x);
  bool changed = false;
  Clock::time_point nextLook = start + kLookInterval;
  const auto release = [&](KeyCode keycode) {
    x.releaseKeycode(keycode);
    held.erase(std::find(held.begin(), held.end(), keycode));
  };
  while (Clock::now() - start < kStorm) {
    const Clock::time_point now = Clock::now();
    for (const KeyCode keycode : std::vector<KeyCode>(held)) {
      if (now - pressedAt[keycode] > kLongestHold) {
        release(keycode);
      }
    }
    const std::vector<KeyCode>& pool = random() % 4 == 0 ? boundKeys : everyKey;
    const KeyCode keycode = pool[random() % pool.size()];
    if (x.isPressed(keycode)) {
      release(keycode);
    } else if (held.size() < kMostHeld) {
      x.pressKeycode(keycode);
      held.push_back(keycode);
      pressedAt[keycode] = now;
      ++presses;
      mostHeld = std::max(mostHeld, held.size());
    } else {
      release(held[random() % held.size()]);
    }

    if (now >= nextLook) {
      nextLook = now + kLookInterval;
      changed = changed || !samePicture(capturePuzzle(x), first);
      ASSERT_FALSE(program.waitForExit(Milliseconds(0)))
          << "the program ended during the storm: " << describe(program);
    }
    std::this_thread::sleep_for(kStep);
  }
  x.releaseAllKeys();
  RecordProperty("presses", presses);
  // Hundreds of the program's keys among the presses: the picture moves,
  // however slowly a loaded machine lets it.
  EXPECT_TRUE(changed) << "the picture never changed during the storm (" << presses
                       << " presses, up to " << mostHeld << " keys down at once)";

  // Then close it in the middle of a turn: top and bottom together, since
  // from below the top layer cannot be seen. A turn still under way from the
  // storm shows as a change too: the program draws, and a turn runs.
  const Picture afterStorm = capturePuzzle(x);
  x.pressKey(XK_h);
  x.pressKey(XK_b);
  const std::optional<Picture> turning = waitForChange(x, afterStorm, kTurnTimeout);
  x.releaseAllKeys();
  ASSERT_TRUE(turning) << "after the storm, H and B changed nothing; the program "
                       << describe(program);
  expectClosesCleanly(x, program, window);
}

struct HeldKeyCase {
  const char* name;
  KeySym keysym;
};

class CloseWithKeyHeld : public KeyboardProgram, public ::testing::WithParamInterface<HeldKeyCase> {
 protected:
  unsigned needs() const override { return kX; }
};

// H held: a turn is always running, and one starts again as each ends. The
// space bar held: the program scrambles in every frame.
TEST_P(CloseWithKeyHeld, EndsWithStatusZeroAtOnce) {
  const Picture before = capturePuzzle(x);
  x.pressKey(GetParam().keysym);
  ASSERT_TRUE(waitForChange(x, before, kTurnTimeout))
      << "holding " << GetParam().name << " changed nothing; the program " << describe(program);
  expectClosesCleanly(x, program, window);
  x.releaseAllKeys();
}

INSTANTIATE_TEST_SUITE_P(Keys, CloseWithKeyHeld,
                         ::testing::Values(HeldKeyCase{"DuringATurn", XK_h},
                                           HeldKeyCase{"WhileScrambling", XK_space}),
                         CaseName());

}  // namespace
}  // namespace e2e
