// The compositor ended by another process at a grid of moments over the
// program's whole start-up on Wayland, from its exec to its first picture:
// with SIGKILL, as a crash ends it, and with SIGTERM, on which sway closes its
// clients and ends. Wherever the end lands (before the program connects,
// while SDL's video starts, while EGL starts, while SDL waits for the shown
// window's first configure, in the first frames), the program ends within
// 2 s with status 1 and one line of its own, which says that the compositor
// cannot be reached or that its connection was lost: never a signal, a spin
// or a hang. Each try runs on its own headless sway, several at once; the
// fault is the compositor's end and nothing else.
//
// Unlike the grid on X (startup_fault_test.cpp), whose tries are a test each,
// the whole grid of an ending is one test that runs its tries in batches.
// Its moments are fractions of a start-up that the test measures as it
// runs, on the machine as loaded as it is then, so that they span the whole
// start-up however long it takes; the list of tests is made before anything
// runs, and cannot hold them. And the figures of where the grid fell (how
// many tries ended before the program reached its compositor, how many
// after) are those of the whole grid.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long the program may take to end once its compositor is gone: it ends
// at once (milliseconds); a program that spins or waits on the dead
// connection never does.
constexpr Milliseconds kEndAfterLoss{2000};
// The grid: moments from the program's start to a quarter beyond its first
// picture, as long as a start-up takes here now, this many of them: a few
// milliseconds apart on an idle machine, and as far apart in the start-up's
// course on a loaded one, where everything takes longer.
constexpr int kMoments = 64;
// Tries at once, each with its own sway and program: enough to keep the
// test's time short on two CPUs, few enough not to stretch each start-up far
// beyond the one measured.
constexpr std::size_t kTriesAtOnce = 8;

struct Ending {
  const char* name;
  int signal;
};

struct Try {
  Milliseconds moment{0};  // after the program's start, when the compositor is ended
  WaylandSession session;
  ChildProcess program;
  Clock::time_point started;
  std::optional<Clock::time_point> compositorEnded;
  std::optional<ExitStatus> ended;
  Clock::time_point endedAt;
};

// Whether the program's one line of its own is one of the two it may end
// with here: the compositor gone before the program reached it, or gone
// after.
bool saysOnceTheCompositorIsGone(const std::string& text, const std::string& display) {
  return oneOwnLine(text,
                    "cannot open a window: WAYLAND_DISPLAY=" + display + " cannot be reached (")
             .empty() ||
         oneOwnLine(text, "lost the connection to the Wayland compositor " + display + " (")
             .empty();
}

// How long the program takes here, now, from its start to its first picture
// (its window in sway's tree, which sway takes in with its first buffer),
// alone: the tries that run at once stretch one another's start-ups, so a
// moment of the grid comes at an earlier point of some of them, and the
// grid stays a few milliseconds fine.
Milliseconds timeToFirstPicture() {
  WaylandSession session;
  ChildProcess program;
  if (!session.start({}, "us").empty() || !program.start(session.programLaunch()).empty()) {
    return Milliseconds(0);
  }
  const Clock::time_point started = Clock::now();
  if (!session.compositor.waitForWindow(kMainWindowOnWayland, startTimeout())) {
    return Milliseconds(0);
  }
  return std::chrono::duration_cast<Milliseconds>(Clock::now() - started);
}

// How a try's program starts. Under the sanitizers, a program that ends
// through its teardown (its compositor gone before SDL's video had started)
// has its leaks searched for first, which takes seconds on a loaded machine
// and is no part of how soon the program ends; the leaks of a start-up that
// finds no display are searched for by the tests of that start-up.
Launch programOfATry(const WaylandSession& session) {
  Launch launch = session.programLaunch();
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  if (*kProgramPreloadOnWayland != '\0' && sanitizerOptions != nullptr) {
    Launch noLeakSearch;
    noLeakSearch.setEnv = {{"ASAN_OPTIONS", std::string(sanitizerOptions) + ":detect_leaks=0"}};
    launch = withChanges(launch, noLeakSearch);
  }
  return launch;
}

// Starts the tries, ends each one's compositor at its moment, and waits for
// each program's end, all at once.
void runAtOnce(std::vector<std::unique_ptr<Try>>& tries, int signal) {
  for (const std::unique_ptr<Try>& attempt : tries) {
    ASSERT_EQ(attempt->session.start({}, "us"), "");
  }
  for (const std::unique_ptr<Try>& attempt : tries) {
    ASSERT_EQ(attempt->program.start(programOfATry(attempt->session)), "");
    attempt->started = Clock::now();
  }
  for (bool waiting = true; waiting;) {
    waiting = false;
    const Clock::time_point now = Clock::now();
    for (const std::unique_ptr<Try>& attempt : tries) {
      if (attempt->ended) {
        continue;
      }
      attempt->ended = attempt->program.waitForExit(Milliseconds(0));
      if (attempt->ended) {
        attempt->endedAt = now;
        continue;
      }
      if (!attempt->compositorEnded && now >= attempt->started + attempt->moment) {
        attempt->session.compositor.sendSignal(signal);
        attempt->compositorEnded = now;
      }
      waiting =
          waiting || !attempt->compositorEnded || now < *attempt->compositorEnded + kEndAfterLoss;
    }
    // Short beside the grid's step, so that each end lands near its moment.
    std::this_thread::sleep_for(Milliseconds(1));
  }
}

// What is wrong with how the try ended; empty when nothing is.
std::string judge(Try& attempt) {
  std::ostringstream wrong;
  const std::string& text = attempt.program.stderrText();
  if (!attempt.compositorEnded) {
    wrong << "the program ended before its compositor was ended";
  } else if (!attempt.ended) {
    wrong << "the program still ran " << kEndAfterLoss.count()
          << " ms after its compositor was ended";
  } else if (attempt.ended->signalled || attempt.ended->value != 1) {
    wrong << "the program " << *attempt.ended;
  } else if (!saysOnceTheCompositorIsGone(text, attempt.session.compositor.displayName())) {
    wrong << "the program's own lines do not say once that the compositor is gone";
  }
  if (wrong.tellp() > 0) {
    wrong << "; stderr: \"" << text << '"';
  }
  return wrong.str();
}

class WaylandStartUpFault : public EndToEndTest, public ::testing::WithParamInterface<Ending> {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_P(WaylandStartUpFault, EachMomentEndsSoonWithStatusOneAndOneLine) {
  const Milliseconds firstPicture = timeToFirstPicture();
  ASSERT_GT(firstPicture.count(), 0) << "the program showed no picture on a compositor left alone";
  const Milliseconds last = firstPicture + firstPicture / 4;
  const Milliseconds step = std::max(Milliseconds(1), last / kMoments);

  std::size_t lost = 0;
  std::size_t unreachable = 0;
  std::size_t tried = 0;
  Milliseconds slowestEnd{0};
  for (int first = 0; first <= kMoments; first += static_cast<int>(kTriesAtOnce)) {
    std::vector<std::unique_ptr<Try>> tries;
    for (int moment = first; moment <= kMoments && moment < first + static_cast<int>(kTriesAtOnce);
         ++moment) {
      tries.push_back(std::make_unique<Try>());
      tries.back()->moment = step * moment;
    }
    ASSERT_NO_FATAL_FAILURE(runAtOnce(tries, GetParam().signal));
    for (const std::unique_ptr<Try>& attempt : tries) {
      const std::string wrong = judge(*attempt);
      EXPECT_EQ(wrong, "") << GetParam().name << " " << attempt->moment.count()
                           << " ms after the program's start";
      const bool wasLost = attempt->program.stderrText().find(
                               kOwnLineStart + "lost the connection") != std::string::npos;
      lost += wasLost ? 1 : 0;
      unreachable += wasLost ? 0 : 1;
      ++tried;
      if (attempt->ended && attempt->compositorEnded) {
        slowestEnd = std::max(slowestEnd, std::chrono::duration_cast<Milliseconds>(
                                              attempt->endedAt - *attempt->compositorEnded));
      }
    }
  }
  // The figures of the run, for whoever reads the log: where the grid fell.
  std::cout << GetParam().name << ": " << tried << " tries, 0-" << last.count() << " ms every "
            << step.count() << " ms (first picture at " << firstPicture.count()
            << " ms): " << unreachable << " before the program reached the compositor, " << lost
            << " after; the slowest end came " << slowestEnd.count()
            << " ms after the compositor's\n";
}

INSTANTIATE_TEST_SUITE_P(EachEnd, WaylandStartUpFault,
                         ::testing::Values(Ending{"Killed", SIGKILL},
                                           Ending{"Terminated", SIGTERM}),
                         CaseName());

}  // namespace
}  // namespace e2e
