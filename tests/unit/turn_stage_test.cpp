// The turn stage: the eleven-frame animation, the order of pending turns, and
// the scramble with scripted counter readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame_clock.h"
#include "app/main_window.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"

namespace {

// M_PI is POSIX, not standard C++: MinGW leaves it out.
constexpr double pi = 3.14159265358979323846;

// The cube tables, requests and turn state are globals, so each test starts by putting them back.
// Starting the clock takes one counter reading, which is why the totals checked below begin with
// 1.
class TurnStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
    // frameClock points into the fixture itself, so TearDown must clear it before the fixture is
    // destroyed, or the global would dangle.
    frameClock = &clock;
    fake::scriptCounter({1000});
    clock.start();
  }
  void TearDown() override { frameClock = nullptr; }

  // The state that the given instant turns, in order, make from `start`.
  static CubeSnapshot afterInstantTurns(const CubeSnapshot& start,
                                        const std::vector<TurnKind>& kinds) {
    // The caller's cube is saved, rewound to `start`, turned and then put back, so this can be
    // called in the middle of a test. A snapshot holds the tables and vertices but not the
    // requests or the animation state.
    const CubeSnapshot now = takeSnapshot();
    restoreSnapshot(start);
    for (const TurnKind kind : kinds) {
      instantTurn(kind);
    }
    const CubeSnapshot result = takeSnapshot();
    restoreSnapshot(now);
    return result;
  }

  FrameClock clock;
};

// The angle of cubie 8's corner 2 about the x axis, in the y-z plane.
double rightCornerAngle() {
  // atan2(z, y) grows from +y toward +z, so TurnRight makes it shrink. Cubie 8 starts centred at y
  // = z = 2.1 and ends at y = 2.1, z = -2.1, so the angle stays clear of the jump at pi and
  // successive readings can simply be subtracted.
  const Point3& v = cubies[8].vertices[2];
  return std::atan2(static_cast<double>(v.z), static_cast<double>(v.y));
}

TEST_F(TurnStageTest, NothingPendingChangesNothing) {
  const CubeSnapshot before = takeSnapshot();
  runTurnStage();
  EXPECT_TRUE(sameTables(takeSnapshot(), before));
  EXPECT_TRUE(sameVertices(takeSnapshot(), before));
  EXPECT_EQ(turnInProgress, 0);
  EXPECT_EQ(turnFrameCount, 0);
}

TEST_F(TurnStageTest, ATurnTakesElevenFramesFirstUnmovedThenOneStepEach) {
  const CubeSnapshot solved = takeSnapshot();
  const CubeSnapshot instant = afterInstantTurns(solved, {TurnRight});
  turnRequest[TurnRight] = 1;

  // The step angle is set in this frame but moves the vertices from the next one on. That is why a
  // quarter turn takes eleven frames: one by 0, then ten by pi/20.
  runTurnStage();  // frame 1: rotated by 0, but already locked
  EXPECT_TRUE(sameVertices(takeSnapshot(), solved));
  EXPECT_EQ(turnInProgress, 1);
  EXPECT_EQ(turnFrameCount, 1);
  EXPECT_EQ(turnStepAngle, turnFrameAngle);

  double previous = rightCornerAngle();
  for (int frame = 2; frame <= 10; ++frame) {
    runTurnStage();
    const double angle = rightCornerAngle();
    // TurnRight goes clockwise seen from +x: from +y toward -z.
    EXPECT_NEAR(previous - angle, pi / 20, 1e-6) << "frame " << frame;
    previous = angle;
    EXPECT_EQ(turnInProgress, 1) << "frame " << frame;
    EXPECT_EQ(turnFrameCount, frame);
    EXPECT_TRUE(sameTables(takeSnapshot(), solved)) << "tables wait for the last frame";
    EXPECT_EQ(turnRequest[TurnRight], 1);
  }

  runTurnStage();  // frame 11: the last step, the tables, the lock released
  // Frames 2 to 10 made nine steps. The tenth falls in the same frame that updates the tables and
  // releases the lock.
  EXPECT_NEAR(previous - rightCornerAngle(), pi / 20, 1e-6);
  EXPECT_EQ(turnInProgress, 0);
  EXPECT_EQ(turnFrameCount, 0);
  EXPECT_EQ(turnStepAngle, 0.0f);
  EXPECT_EQ(turnRequest[TurnRight], 0);
  EXPECT_TRUE(sameTables(takeSnapshot(), instant));
  for (int id = 0; id < cubieCount; ++id) {
    for (int k = 0; k < 8; ++k) {
      const Point3& a = cubies[id].vertices[k];
      const Point3& b = instant.cubies[id].vertices[k];
      // Ten rounded steps do not land on the same floats as one quarter turn. Between 2 and 4
      // neighbouring floats are about 2.4e-7 apart, so 4e-6 allows some sixteen of them.
      EXPECT_NEAR(a.y, b.y, 4e-6);
      EXPECT_NEAR(a.z, b.z, 4e-6);
      EXPECT_TRUE(sameFloat(a.x, b.x)) << "the axis coordinate is never written";
    }
  }

  runTurnStage();  // idle again
  EXPECT_EQ(turnFrameCount, 0);
}

TEST_F(TurnStageTest, PendingTurnsRunOneAfterAnotherInKindOrder) {
  const CubeSnapshot solved = takeSnapshot();
  // Left is requested first, yet Right must run first: the order of kinds decides, not the order
  // of requests.
  turnRequest[TurnLeft] = 1;
  turnRequest[TurnRight] = 1;
  for (int frame = 0; frame < 11; ++frame) {
    runTurnStage();
  }
  EXPECT_EQ(turnRequest[TurnRight], 0);
  EXPECT_EQ(turnRequest[TurnLeft], 1);
  EXPECT_EQ(turnInProgress, 0);
  EXPECT_TRUE(sameTables(takeSnapshot(), afterInstantTurns(solved, {TurnRight})));
  runTurnStage();
  EXPECT_EQ(turnInProgress, 1) << "the waiting turn starts in the very next frame";
  for (int frame = 1; frame < 11; ++frame) {
    runTurnStage();
  }
  EXPECT_EQ(turnRequest[TurnLeft], 0);
  // The left and right slabs share no cell, so these tables come out alike in either order. The
  // comparison after the first eleven frames is what shows that Right went first.
  EXPECT_TRUE(sameTables(takeSnapshot(), afterInstantTurns(solved, {TurnRight, TurnLeft})));
}

struct ScrambleCase {
  const char* name;
  std::vector<LONGLONG> readings;  // fifty
  std::vector<TurnKind> pendingBefore;
  std::vector<TurnKind> expectedTurns;
  std::vector<TurnKind> pendingAfter;
};

std::vector<LONGLONG> repeated(std::vector<LONGLONG> pattern) {
  std::vector<LONGLONG> readings;
  while (readings.size() < 50) {
    // The current size serves as the index, so the pattern wraps around: with three entries,
    // reading 49 is pattern[1]. The pattern must not be empty.
    readings.push_back(pattern[readings.size() % pattern.size()]);
  }
  return readings;
}

std::vector<TurnKind> times(std::size_t n, TurnKind kind) {
  return std::vector<TurnKind>(n, kind);
}

std::vector<TurnKind> concat(std::vector<TurnKind> a, const std::vector<TurnKind>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Remainders 0-9 draw Front, Bottom, MiddleX, Right, Top, Back, MiddleZ,
// MiddleXInverse, MiddleZInverse, Front.
const std::vector<TurnKind> drawsOfZeroToNine = {
    TurnFront, TurnBottom,  TurnMiddleX,        TurnRight,          TurnTop,
    TurnBack,  TurnMiddleZ, TurnMiddleXInverse, TurnMiddleZInverse, TurnFront};

std::vector<TurnKind> fiveTimesZeroToNine() {
  std::vector<TurnKind> kinds;
  for (int n = 0; n < 5; ++n) {
    kinds = concat(kinds, drawsOfZeroToNine);
  }
  return kinds;
}

// -10 leaves remainder 0 and draws TurnFront; -3 leaves -3 and draws nothing.
std::vector<TurnKind> drawsOfMinusThreeMinusTenFour() {
  std::vector<TurnKind> kinds;
  for (int i = 0; i < 50; ++i) {
    // The index modulo 3 follows the pattern -3, -10, 4. Fifty readings give 17 Front and 16 Top
    // turns, and the 17 readings of -3 give none.
    if (i % 3 == 1) {
      kinds.push_back(TurnFront);
    } else if (i % 3 == 2) {
      kinds.push_back(TurnTop);
    }
  }
  return kinds;
}

// Each of the fifty rounds draws at most one kind, then applies the first pending one. With Right
// pending and Front drawn each time, round 1 applies Right and leaves Front set. Later draws set
// the same flag again, so 49 Front turns follow and nothing is left over.
const ScrambleCase scrambleCases[] = {
    {"eachRemainderDrawsItsKind",
     repeated({10, 21, 32, 43, 54, 65, 76, 87, 98, 109}),
     {},
     fiveTimesZeroToNine(),
     {}},
    {"aPendingRequestTakesPart",
     repeated({0}),
     {TurnRight},
     concat({TurnRight}, times(49, TurnFront)),
     {}},
    {"negativeRemaindersDrawNothing",
     repeated({-3, -10, 4}),
     {},
     drawsOfMinusThreeMinusTenFour(),
     {}},
    // The pending kind comes after every draw, so it waits the whole scramble.
    {"aLaterPendingKindIsLeftPending",
     repeated({4}),
     {TurnMiddleZInverse},
     times(50, TurnTop),
     {TurnMiddleZInverse}},
};

class ScrambleTest : public TurnStageTest, public ::testing::WithParamInterface<ScrambleCase> {};

TEST_P(ScrambleTest, AppliesTheDrawnKindsInOrder) {
  const ScrambleCase& c = GetParam();
  const CubeSnapshot start = takeSnapshot();
  for (const TurnKind kind : c.pendingBefore) {
    turnRequest[kind] = 1;
  }
  // The scramble reads the counter for its draws, and those readings must not disturb the clock's
  // frame count or period.
  const std::uint16_t frameCount = clock.frameCount;
  const LONGLONG periodStart = clock.periodStart.QuadPart;
  for (const LONGLONG reading : c.readings) {
    // The fixture's 1000 was used up by clock.start(), so the first draw gets the first of these
    // readings.
    fake::state().counterScript.push_back(reading);
  }
  scrambleRequest = 1;
  runTurnStage();

  const CubeSnapshot expected = afterInstantTurns(start, c.expectedTurns);
  EXPECT_TRUE(sameTables(takeSnapshot(), expected));
  // Bit equality can be asked for here, unlike after an animated turn, because the scramble makes
  // whole quarter turns just as the helper does.
  EXPECT_TRUE(sameVertices(takeSnapshot(), expected));
  for (int kind = 0; kind < turnKindCount; ++kind) {
    const bool pending =
        std::find(c.pendingAfter.begin(), c.pendingAfter.end(), kind) != c.pendingAfter.end();
    EXPECT_EQ(turnRequest[kind], pending ? 1 : 0) << "kind " << kind;
  }
  EXPECT_EQ(scrambleRequest, 0);
  EXPECT_EQ(turnInProgress, 0) << "no animated step in the scramble's frame";
  EXPECT_EQ(turnFrameCount, 0);
  EXPECT_EQ(turnStepAngle, 0.0f);
  EXPECT_EQ(clock.frameCount, frameCount);
  EXPECT_EQ(clock.periodStart.QuadPart, periodStart);
  // One reading for clock.start() and one per round, including rounds whose reading draws nothing.
  EXPECT_EQ(fake::count(fake::Fn::QueryPerformanceCounter), 1u + 50u);
}

INSTANTIATE_TEST_SUITE_P(Readings, ScrambleTest, ::testing::ValuesIn(scrambleCases), CaseName());

TEST_F(TurnStageTest, ATurnLeftPendingByTheScrambleIsAnimatedFromTheNextFrame) {
  fake::state().counterScript.assign(50, 4);  // Top every time
  turnRequest[TurnMiddleZInverse] = 1;
  scrambleRequest = 1;
  runTurnStage();
  ASSERT_EQ(turnRequest[TurnMiddleZInverse], 1);
  runTurnStage();
  EXPECT_EQ(turnInProgress, 1);
  EXPECT_EQ(turnFrameCount, 1);
}

TEST(ScrambleKindTableTest, NeverDrawsTurnLeftAndDrawsTurnFrontTwice) {
  int drawn[turnKindCount] = {};
  for (const TurnKind kind : scrambleKindTable) {
    ++drawn[kind];
  }
  for (int kind = 0; kind < turnKindCount; ++kind) {
    // The counts add up to ten entries, one for each remainder from 0 to 9.
    EXPECT_EQ(drawn[kind], kind == TurnLeft ? 0 : kind == TurnFront ? 2 : 1) << "kind " << kind;
  }
}

TEST_F(TurnStageTest, HoldingTheSpaceBarScramblesEveryFrameAndLeavesNothingPending) {
  for (int frame = 0; frame < 5; ++frame) {
    // The stage clears the request when it scrambles, so a held key is imitated by setting it
    // again before each frame.
    scrambleRequest = 1;
    runTurnStage();
    EXPECT_EQ(turnInProgress, 0);
    EXPECT_EQ(firstPendingTurn(), std::nullopt);
  }
  EXPECT_EQ(fake::count(fake::Fn::QueryPerformanceCounter), 1u + 250u);
}

}  // namespace
