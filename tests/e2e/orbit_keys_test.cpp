// The arrows orbit the camera, and the side-layer and middle-slab keys follow
// it: once the view has come round to another side, each key turns the layer
// that lies where it did from the start, as the viewer now sees it.
//
// How far the view went depends on how many frames saw the arrow down, so
// the test does not assume it: it renders the solved puzzle from its own
// model for every number of steps of the arrow's rotation (0.1 rad a frame
// about a world axis, orbit_model.h) and takes the number whose picture
// matches the screen. The turn that follows is predicted by the sticker model
// seen from that camera.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/orbit_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// More steps than any case holds an arrow for, and fewer than the 63 of a
// full circle, so that a view turned the wrong way finds no good match.
constexpr int kMostSteps = 40;
// Every third pixel of the puzzle's square, both ways.
constexpr int kFitGrid = 3;
// The share of the points showing the puzzle that may differ at the best
// number of steps: pixels whose centre lies on an edge may go either way.
constexpr double kFitTolerance = 0.01;

struct OrbitFit {
  int steps = -1;
  double mismatch = 1.0;  // share of the points showing the puzzle that differ
  int runnerUp = -1;      // the next best number of steps, for failure messages
  double runnerUpMismatch = 1.0;
};
std::ostream& operator<<(std::ostream& out, const OrbitFit& fit) {
  return out << fit.steps << " steps (" << fit.mismatch * 100.0 << " % of points differ; next "
             << fit.runnerUp << " steps, " << fit.runnerUpMismatch * 100.0 << " %)";
}

// How many steps of `orbit` from the start camera best explain `picture` of
// the puzzle in the state `model`.
OrbitFit fitOrbit(const Picture& picture, const CubeModel& model, Orbit orbit) {
  OrbitFit fit;
  for (int steps = 0; steps <= kMostSteps; ++steps) {
    const Camera camera = orbited(kStartCamera, orbit, steps);
    int shown = 0;
    int differing = 0;
    for (int row = picture.top; row < picture.top + picture.height; row += kFitGrid) {
      for (int column = picture.left; column < picture.left + picture.width; column += kFitGrid) {
        const Pixel pixel{column, row};
        const Rgb expected = model.colourSeen(camera, pixelCentre(pixel));
        const Rgb found = picture.at(pixel);
        if (expected == kBlack && found == kBlack) {
          continue;
        }
        ++shown;
        differing += near(found, expected, kChannelTolerance) ? 0 : 1;
      }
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

class OrbitKeys : public KeyboardProgram {
 protected:
  // Holds `arrow` for about `frames` frames, waits for the view to settle,
  // and returns the camera that explains it, checked to face `side`.
  std::optional<Camera> orbitTo(KeySym arrow, Orbit orbit, int frames, int side) {
    const Picture start = capturePuzzle(x);
    const int seen = pressForChanges(x, arrow, frames, kTurnTimeout);
    EXPECT_EQ(seen, frames) << "the view changed in only " << seen << " frames with the " << orbit
                            << " arrow down; the program " << describe(program);
    const std::optional<Picture> settled = waitForSettled(x, &start, kTurnTimeout);
    if (!settled) {
      ADD_FAILURE() << "the view did not settle after the " << orbit << " arrow; the program "
                    << describe(program);
      return std::nullopt;
    }
    const OrbitFit fit = fitOrbit(*settled, CubeModel(), orbit);
    if (fit.mismatch > kFitTolerance) {
      ADD_FAILURE() << "no number of " << orbit << " steps up to " << kMostSteps
                    << " explains the view; the best is " << fit;
      return std::nullopt;
    }
    // Each frame with the arrow down is one step. The polls may miss frames
    // on a busy machine, and a frame may pass between the last one seen and
    // the release, but steps of twice the angle would show as twice as many.
    EXPECT_GE(fit.steps, seen) << fit;
    EXPECT_LE(fit.steps, seen + seen / 2 + 2) << fit << " after " << seen << " changes seen";
    const Camera camera = orbited(kStartCamera, orbit, fit.steps);
    if (facingSide(camera.eye) != side) {
      ADD_FAILURE() << "the view came round by " << fit << ", to side " << facingSide(camera.eye)
                    << " rather than " << side << " (eye " << camera.eye << ")";
      return std::nullopt;
    }
    return camera;
  }
};

struct SideKeyCase {
  const char* name;
  KeySym arrow;
  Orbit orbit;
  int frames;  // about the middle of the range of steps that face `side`
  int side;    // 1 x+, 2 z−, 3 x−
  const char* keyName;
  KeySym key;
  Turn turn;  // what the key turns while `side` faces the viewer
};
std::ostream& operator<<(std::ostream& out, const SideKeyCase& c) {
  return out << c.name;
}

// From the x+ side the layer on the viewer's right (D) is the back one; from
// the z− side the facing layer (Q) is the back one; from the x− side X turns
// the middle slab parallel to the facing side, the one across x, the same way
// as R turns the layer opposite the viewer, the right one.
const SideKeyCase kSideKeyCases[] = {
    {"RightArrowToXPlusThenD", XK_Right, Orbit::Right, 11, 1, "D", XK_d, Turn::Back},
    {"RightArrowToZMinusThenQ", XK_Right, Orbit::Right, 27, 2, "Q", XK_q, Turn::Back},
    {"LeftArrowToXMinusThenX", XK_Left, Orbit::Left, 20, 3, "X", XK_x, Turn::MiddleX},
};

class SideKeyAfterOrbit : public OrbitKeys, public ::testing::WithParamInterface<SideKeyCase> {};

TEST_P(SideKeyAfterOrbit, TurnsTheLayerWhereItLiesFromTheNewSide) {
  const SideKeyCase& c = GetParam();
  const std::optional<Camera> camera = orbitTo(c.arrow, c.orbit, c.frames, c.side);
  ASSERT_TRUE(camera);

  const Picture before = capturePuzzle(x);
  ASSERT_TRUE(pressUntilChange(x, c.key, before, kTurnTimeout))
      << "pressing " << c.keyName << " changed nothing; the program " << describe(program);
  const std::optional<Picture> after = waitForSettled(x, &before, kTurnTimeout);
  ASSERT_TRUE(after) << "the program " << describe(program);

  CubeModel model;
  model.turn(c.turn);
  const std::vector<std::string> wrong = mismatchedSamples(*after, model, *camera);
  EXPECT_TRUE(wrong.empty()) << c.keyName << " facing side " << c.side << " should turn " << c.turn
                             << "; " << wrong.size() << " of " << model.samples(*camera).size()
                             << " points differ:\n"
                             << joined(wrong);
}

INSTANTIATE_TEST_SUITE_P(EachSide, SideKeyAfterOrbit, ::testing::ValuesIn(kSideKeyCases),
                         CaseName());

// Over the top side the eight keys that follow the view have no layer to
// turn, while H and B keep theirs.
TEST_F(OrbitKeys, OverTheTopTheSideKeysDoNothingAndHStillTurnsTheTop) {
  const std::optional<Camera> camera = orbitTo(XK_Up, Orbit::Up, 11, 4);
  ASSERT_TRUE(camera);

  const Picture before = capturePuzzle(x);
  const KeySym followers[] = {XK_d, XK_r, XK_g, XK_q, XK_c, XK_x, XK_y, XK_z};
  for (const KeySym key : followers) {
    x.pressKey(key);
  }
  const std::optional<Picture> moved = waitForChange(x, before, Milliseconds(300));
  x.releaseAllKeys();
  EXPECT_FALSE(moved) << "with the top side facing the viewer, D, R, G, Q, C, X, Y and Z held "
                         "together changed the picture";
  ASSERT_FALSE(waitForChange(x, before, Milliseconds(300)))
      << "the picture changed after D, R, G, Q, C, X, Y and Z were released";

  ASSERT_TRUE(pressUntilChange(x, XK_h, before, kTurnTimeout))
      << "pressing H changed nothing; the program " << describe(program);
  const std::optional<Picture> after = waitForSettled(x, &before, kTurnTimeout);
  ASSERT_TRUE(after) << "the program " << describe(program);
  CubeModel model;
  model.turn(Turn::Top);
  const std::vector<std::string> wrong = mismatchedSamples(*after, model, *camera);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << model.samples(*camera).size()
                             << " points differ:\n"
                             << joined(wrong);
}

}  // namespace
}  // namespace e2e
