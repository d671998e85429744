// The arrows orbit the camera, and the side-layer and middle-slab keys follow
// it: once the view has come round to another side, each key turns the layer
// that lies where it did from the start, as the viewer now sees it.
//
// How far the view goes while an arrow is down depends on how many frames saw
// it, so the tests never assume it: they render the puzzle from their own
// model for every number of steps of the arrow's rotation (0.1 rad a frame
// about a world axis, orbit_model.h) and take the number whose picture
// matches the screen. The arrow is held until the screen shows the view well
// inside the side wanted; the turn that follows is found on the screen as a
// picture that no view of the solved puzzle explains, and its end as the
// turned puzzle's picture from some number of steps, which gives the camera.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/orbit_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// More steps than any case can come to, and fewer than the 63 of a full
// circle, so that a view turned the wrong way finds no good match.
constexpr int kMostSteps = 40;
// Every third pixel of the puzzle's square, both ways.
constexpr int kFitGrid = 3;
// The share of the points showing the puzzle that may differ at the right
// number of steps: pixels whose centre lies on an edge may go either way.
constexpr double kFitTolerance = 0.01;
// Every view of the solved puzzle fits some number of steps; one that fits
// none for this long is no orbit at all.
constexpr Milliseconds kUnexplainedTime{2000};

struct OrbitFit {
  int steps = -1;
  double mismatch = 1.0;  // share of the points showing the puzzle that differ
  int runnerUp = -1;      // the next best number of steps, for failure messages
  double runnerUpMismatch = 1.0;
  bool good() const { return mismatch <= kFitTolerance; }
};
std::ostream& operator<<(std::ostream& out, const OrbitFit& fit) {
  return out << fit.steps << " steps (" << fit.mismatch * 100.0 << " % of points differ; next "
             << fit.runnerUp << " steps, " << fit.runnerUpMismatch * 100.0 << " %)";
}

// The puzzle in one state as the model shows it from every number of steps
// of one arrow, 0 to kMostSteps, on a grid of the puzzle's square: worked out
// once, so that the screen can be compared with all of them at every look.
class OrbitViews {
 public:
  OrbitViews(const CubeModel& model, Orbit orbit) : model_(model), orbit_(orbit) {
    for (int row = kPuzzleTop; row < kPuzzleTop + kPuzzleSize; row += kFitGrid) {
      for (int column = kPuzzleLeft; column < kPuzzleLeft + kPuzzleSize; column += kFitGrid) {
        points_.push_back({column, row});
      }
    }
    for (int steps = 0; steps <= kMostSteps; ++steps) {
      const Camera view = camera(steps);
      std::vector<Rgb> colours;
      for (const Pixel& point : points_) {
        colours.push_back(model.colourSeen(view, pixelCentre(point)));
      }
      expected_.push_back(std::move(colours));
    }
  }

  Camera camera(int steps) const { return orbited(kStartCamera, orbit_, steps); }
  Orbit orbit() const { return orbit_; }

  // How many steps, from `fewest` on, best explain `picture`. Between two
  // looks the view seldom goes far, and a look must be quick while a key is
  // held: the few numbers from `fewest` on are tried first, and all of them
  // only when none of those explains the picture.
  OrbitFit fit(const Picture& picture, int fewest = 0) const {
    const OrbitFit nearby = fitNearby(picture, fewest);
    return nearby.good() ? nearby : fitWithin(picture, fewest, kMostSteps);
  }
  // Only the few numbers of steps from `fewest` on: the quick look.
  OrbitFit fitNearby(const Picture& picture, int fewest) const {
    return fitWithin(picture, fewest, std::min(fewest + kLookAhead, kMostSteps));
  }

  // The puzzle's picture from some number of steps, from `fewest` on, with
  // every sticker sample of that camera matching too.
  Expectation fromSomeSteps(int fewest) const {
    return {[this, fewest](const Picture& picture) {
              const OrbitFit best = fit(picture, fewest);
              std::vector<std::string> differences =
                  mismatchedSamples(picture, model_, camera(best.steps));
              if (!best.good()) {
                std::ostringstream line;
                line << "no number of " << orbit_ << " steps explains the picture; the best is "
                     << best;
                differences.insert(differences.begin(), line.str());
              }
              return differences;
            },
            [this, fewest](const Picture& picture) {
              return atRest(picture, camera(fit(picture, fewest).steps));
            }};
  }

 private:
  static constexpr int kLookAhead = 10;

  OrbitFit fitWithin(const Picture& picture, int fewest, int most) const {
    OrbitFit fit;
    for (int steps = fewest; steps <= most; ++steps) {
      const std::vector<Rgb>& colours = expected_[static_cast<std::size_t>(steps)];
      int shown = 0;
      int differing = 0;
      for (std::size_t i = 0; i < points_.size(); ++i) {
        const Rgb found = picture.at(points_[i]);
        if (colours[i] == kBlack && found == kBlack) {
          continue;
        }
        ++shown;
        differing += near(found, colours[i], kChannelTolerance) ? 0 : 1;
      }
      const double mismatch = shown == 0 ? 1.0 : static_cast<double>(differing) / shown;
      if (mismatch < fit.mismatch) {
        fit.runnerUp = fit.steps;
        fit.runnerUpMismatch = fit.mismatch;
        fit.steps = steps;
        fit.mismatch = mismatch;
      } else if (mismatch < fit.runnerUpMismatch) {
        fit.runnerUp = steps;
        fit.runnerUpMismatch = mismatch;
      }
    }
    return fit;
  }

  CubeModel model_;
  Orbit orbit_;
  std::vector<Pixel> points_;
  std::vector<std::vector<Rgb>> expected_;  // per number of steps, at points_
};

class OrbitKeys : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kAnyRun; }
  // Holds `arrow` until the view of the solved puzzle has come at least
  // `steps` round; the number of steps the screen showed then. The view may
  // go on by the frames that saw the arrow before its release.
  std::optional<int> orbitAtLeast(KeySym arrow, const OrbitViews& solved, int steps) {
    int seen = 0;
    Clock::time_point lastExplained = Clock::now();
    std::optional<OrbitFit> unexplained;
    const std::optional<Picture> there = pressUntil(
        screen(), arrow,
        [&](const Picture& picture) {
          const OrbitFit fit = solved.fit(picture, seen);
          if (fit.good()) {
            seen = fit.steps;
            lastExplained = Clock::now();
          } else if (Clock::now() - lastExplained >= kUnexplainedTime) {
            unexplained = fit;
            return true;
          }
          return seen >= steps;
        },
        kTurnTimeout);
    if (!there || unexplained) {
      ADD_FAILURE() << "with the " << solved.orbit() << " arrow down the view did not come "
                    << steps << " steps round: it came to " << seen << " steps"
                    << (unexplained ? ", then no number of steps explained it; the best is " : "")
                    << (unexplained ? ::testing::PrintToString(unexplained->steps) + " steps" : "")
                    << "; the program " << describe(program);
      return std::nullopt;
    }
    return seen;
  }

  // Presses `key` after an orbit of at least `fewest` steps, and the camera
  // from which the screen then shows `after`, the puzzle turned. The key is
  // held until a picture shows something no view of the solved puzzle does:
  // the turn under way. Each look must be quick, since the key held ten
  // frames longer would start a second turn; the frames that saw the arrow
  // before its release take the view a step or two further at most.
  std::optional<Camera> turnAfterOrbit(const char* keyName, KeySym key, const OrbitViews& solved,
                                       int fewest, const CubeModel& after) {
    std::optional<Picture> explained;
    const std::optional<Picture> turning = pressUntil(
        screen(), key,
        [&](const Picture& picture) {
          if (explained && samePicture(picture, *explained)) {
            return false;
          }
          if (solved.fitNearby(picture, fewest).good()) {
            explained = picture;
            return false;
          }
          return true;
        },
        kTurnTimeout);
    if (!turning) {
      ADD_FAILURE() << "pressing " << keyName << " after the orbit turned nothing; the program "
                    << describe(program);
      return std::nullopt;
    }
    const OrbitViews turned(after, solved.orbit());
    const Outcome outcome =
        waitForExpected(screen(), program, turned.fromSomeSteps(fewest), nullptr, kTurnTimeout);
    if (!outcome.picture) {
      ADD_FAILURE() << "after " << keyName << ": " << outcome.failure;
      return std::nullopt;
    }
    return turned.camera(turned.fit(*outcome.picture, fewest).steps);
  }
};

struct SideKeyCase {
  const char* name;
  KeySym arrow;
  Orbit orbit;
  int steps;  // a few steps inside the range of steps that face `side`
  int side;   // 1 x+, 2 z−, 3 x−
  const char* keyName;
  KeySym key;
  Turn turn;  // what the key turns while `side` faces the viewer
};
std::ostream& operator<<(std::ostream& out, const SideKeyCase& c) {
  return out << c.name;
}

// From the start the right arrow faces the x+ side from 4 to 18 steps and
// the z− side from 19 to 34; the left arrow the x− side from 13 to 28.
//
// From the x+ side the layer on the viewer's right (D) is the back one; from
// the z− side the facing layer (Q) is the back one; from the x− side X turns
// the middle slab parallel to the facing side, the one across x, the same way
// as R turns the layer opposite the viewer, the right one.
const SideKeyCase kSideKeyCases[] = {
    {"RightArrowToXPlusThenD", XK_Right, Orbit::Right, 7, 1, "D", XK_d, Turn::Back},
    {"RightArrowToZMinusThenQ", XK_Right, Orbit::Right, 22, 2, "Q", XK_q, Turn::Back},
    {"LeftArrowToXMinusThenX", XK_Left, Orbit::Left, 16, 3, "X", XK_x, Turn::MiddleX},
};

class SideKeyAfterOrbit : public OrbitKeys, public ::testing::WithParamInterface<SideKeyCase> {};

TEST_P(SideKeyAfterOrbit, TurnsTheLayerWhereItLiesFromTheNewSide) {
  const SideKeyCase& c = GetParam();
  const OrbitViews solved(CubeModel(), c.orbit);
  const std::optional<int> seen = orbitAtLeast(c.arrow, solved, c.steps);
  ASSERT_TRUE(seen);

  CubeModel model;
  model.turn(c.turn);
  const std::optional<Camera> camera = turnAfterOrbit(c.keyName, c.key, solved, *seen, model);
  ASSERT_TRUE(camera) << c.keyName << " facing side " << c.side << " should turn " << c.turn;
  EXPECT_EQ(facingSide(camera->eye), c.side)
      << "the view came round to eye " << camera->eye << " (" << *seen << " steps or more)";
}

INSTANTIATE_TEST_SUITE_P(EachSide, SideKeyAfterOrbit, ::testing::ValuesIn(kSideKeyCases),
                         CaseName());

// Over the top side the eight keys that follow the view have no layer to
// turn, while H and B keep theirs. The up arrow faces the top side from 4 to
// 18 steps.
TEST_F(OrbitKeys, OverTheTopTheSideKeysDoNothingAndHStillTurnsTheTop) {
  const OrbitViews solved(CubeModel(), Orbit::Up);
  const std::optional<int> seen = orbitAtLeast(XK_Up, solved, 7);
  ASSERT_TRUE(seen);

  const KeySym followers[] = {XK_d, XK_r, XK_g, XK_q, XK_c, XK_x, XK_y, XK_z};
  for (const KeySym key : followers) {
    screen().pressKey(key);
  }
  std::this_thread::sleep_for(Milliseconds(300));
  const OrbitFit held = solved.fit(capturePuzzle(screen()), *seen);
  screen().releaseAllKeys();
  EXPECT_TRUE(held.good()) << "with the top side facing the viewer, D, R, G, Q, C, X, Y and Z "
                              "held together changed the puzzle; the view fits "
                           << held;

  CubeModel model;
  model.turn(Turn::Top);
  const std::optional<Camera> camera = turnAfterOrbit("H", XK_h, solved, *seen, model);
  ASSERT_TRUE(camera);
  EXPECT_EQ(facingSide(camera->eye), 4) << "the view came round to eye " << camera->eye;
}

}  // namespace
}  // namespace e2e
