// The camera orbit and the facing side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>

#include "app/cube_renderer.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    restoreStartState();
    cameraEye = {10.0f, 10.0f, 20.0f};
    cameraUp = {0.0f, 1.0f, 0.0f};
    facingSideStale = 0;
  }
  CubeRenderer renderer;
};

struct OrbitCase {
  const char* name;
  OrbitDirection direction;
  Point3 eye;
  Point3 up;
};

class OrbitStepTest : public CameraTest, public ::testing::WithParamInterface<OrbitCase> {};

TEST_P(OrbitStepTest, OneStepFromTheStart) {
  const OrbitCase& c = GetParam();
  orbitRequest[c.direction] = 1;
  renderer.orbitCamera();
  EXPECT_NEAR(cameraEye.x, c.eye.x, 2e-5);
  EXPECT_NEAR(cameraEye.y, c.eye.y, 2e-5);
  EXPECT_NEAR(cameraEye.z, c.eye.z, 2e-5);
  EXPECT_NEAR(cameraUp.y, c.up.y, 1e-7);
  EXPECT_NEAR(cameraUp.z, c.up.z, 1e-7);
  EXPECT_EQ(cameraUp.x, 0.0f);
  EXPECT_EQ(orbitRequest[c.direction], 0);
  EXPECT_EQ(facingSideStale, 1);
  EXPECT_NEAR(
      std::sqrt(cameraEye.x * cameraEye.x + cameraEye.y * cameraEye.y + cameraEye.z * cameraEye.z),
      std::sqrt(600.0), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, OrbitStepTest,
    ::testing::Values(
        OrbitCase{"up", OrbitUp, {10, 11.94671f, 18.90175f}, {0, 0.9950042f, -0.0998334f}},
        OrbitCase{"down", OrbitDown, {10, 7.95337f, 20.89842f}, {0, 0.9950042f, 0.0998334f}},
        OrbitCase{"left", OrbitLeft, {7.95337f, 10, 20.89842f}, {0, 1, 0}},
        OrbitCase{"right", OrbitRight, {11.94671f, 10, 18.90175f}, {0, 1, 0}}),
    CaseName());

// The vertical move rounds cos and sin to single precision before use; the
// horizontal one uses them in double precision.
TEST_F(CameraTest, EachMoveRoundsAsItsRuleSays) {
  const double theta = static_cast<double>(0.1f);
  EXPECT_EQ(orbitStepAngle, 0.10000000149011612);

  orbitRequest[OrbitUp] = 1;
  renderer.orbitCamera();
  const double c = static_cast<float>(std::cos(-theta)), s = static_cast<float>(std::sin(-theta));
  EXPECT_TRUE(sameFloat(cameraEye.y, static_cast<float>(10.0 * c - 20.0 * s)));
  EXPECT_TRUE(sameFloat(cameraEye.z, static_cast<float>(20.0 * c + 10.0 * s)));
  EXPECT_TRUE(sameFloat(cameraUp.y, static_cast<float>(c)));
  EXPECT_TRUE(sameFloat(cameraUp.z, static_cast<float>(s)));

  cameraEye = {10.0f, 10.0f, 20.0f};
  orbitRequest[OrbitRight] = 1;
  renderer.orbitCamera();
  EXPECT_TRUE(
      sameFloat(cameraEye.x, static_cast<float>(10.0 * std::cos(theta) + 20.0 * std::sin(theta))));
  EXPECT_TRUE(
      sameFloat(cameraEye.z, static_cast<float>(20.0 * std::cos(theta) - 10.0 * std::sin(theta))));
}

// The orbit rule as the design writes it: the requests looked at in the order
// up, down, left, right, each turning from where the one before left the
// camera. Vertical moves round cos and sin to single precision before use,
// horizontal ones use them in double precision; every product and sum in
// double precision, each result stored as a float.
void orbitByTheRule(Point3& eye, Point3& up, const bool (&requested)[4]) {
  const double theta = 0.10000000149011612;
  const auto vertical = [&eye, &up](double a) {
    const double c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    for (Point3* v : {&eye, &up}) {
      const double y = v->y, z = v->z;
      v->y = static_cast<float>(y * c - z * s);
      v->z = static_cast<float>(z * c + y * s);
    }
  };
  const auto horizontal = [&eye](double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double x = eye.x, z = eye.z;
    eye.x = static_cast<float>(x * c + z * s);
    eye.z = static_cast<float>(z * c - x * s);
  };
  if (requested[0]) {
    vertical(-theta);
  }
  if (requested[1]) {
    vertical(theta);
  }
  if (requested[2]) {
    horizontal(-theta);
  }
  if (requested[3]) {
    horizontal(theta);
  }
}

// Every combination of requests in one frame, from two eyes. Turns about
// different axes do not commute, and from the second eye even up before down
// and left before right round differently from the other way round, so any
// other order of the four shows in the bits.
TEST_F(CameraTest, SeveralRequestsTurnInTheOrderUpDownLeftRight) {
  const Point3 eyes[] = {{10, 10, 20}, {-7, 10, 10}};
  for (const Point3& startEye : eyes) {
    for (int combination = 1; combination < 16; ++combination) {
      const bool requested[4] = {(combination & 1) != 0, (combination & 2) != 0,
                                 (combination & 4) != 0, (combination & 8) != 0};
      cameraEye = startEye;
      cameraUp = {0.0f, 1.0f, 0.0f};
      for (int direction = 0; direction < orbitDirectionCount; ++direction) {
        orbitRequest[direction] = requested[direction] ? 1 : 0;
      }
      renderer.orbitCamera();
      Point3 eye = startEye, up = {0.0f, 1.0f, 0.0f};
      orbitByTheRule(eye, up, requested);
      const bool same = sameFloat(cameraEye.x, eye.x) && sameFloat(cameraEye.y, eye.y) &&
                        sameFloat(cameraEye.z, eye.z) && sameFloat(cameraUp.x, up.x) &&
                        sameFloat(cameraUp.y, up.y) && sameFloat(cameraUp.z, up.z);
      EXPECT_TRUE(same) << std::setprecision(9) << "requests up " << requested[0] << " down "
                        << requested[1] << " left " << requested[2] << " right " << requested[3]
                        << " from (" << startEye.x << ", " << startEye.y << ", " << startEye.z
                        << "): eye (" << cameraEye.x << ", " << cameraEye.y << ", " << cameraEye.z
                        << ") up (" << cameraUp.y << ", " << cameraUp.z << "), the rule gives eye ("
                        << eye.x << ", " << eye.y << ", " << eye.z << ") up (" << up.y << ", "
                        << up.z << ")";
    }
  }
}

TEST_F(CameraTest, UpAndDownTogetherComeBack) {
  orbitRequest[OrbitUp] = 1;
  orbitRequest[OrbitDown] = 1;
  renderer.orbitCamera();
  EXPECT_NEAR(cameraEye.y, 10.0f, 1e-5);
  EXPECT_NEAR(cameraEye.z, 20.0f, 1e-5);
  EXPECT_NEAR(cameraUp.y, 1.0f, 1e-7);
  EXPECT_NEAR(cameraUp.z, 0.0f, 1e-7);
  EXPECT_EQ(facingSideStale, 1);
  EXPECT_EQ(orbitRequest[OrbitUp] + orbitRequest[OrbitDown], 0);
}

TEST_F(CameraTest, OnTheXAxisAVerticalStepOnlyRollsTheView) {
  cameraEye = {24.494898f, 0.0f, 0.0f};
  orbitRequest[OrbitUp] = 1;
  renderer.orbitCamera();
  EXPECT_EQ(cameraEye.x, 24.494898f);
  EXPECT_EQ(cameraEye.y, 0.0f);
  EXPECT_EQ(cameraEye.z, 0.0f);
  EXPECT_NEAR(cameraUp.z, -0.0998334f, 1e-7);
}

TEST_F(CameraTest, HorizontalStepsLeaveATiltedUpVectorAlone) {
  orbitRequest[OrbitDown] = 1;
  renderer.orbitCamera();
  const Point3 tilted = cameraUp;
  orbitRequest[OrbitLeft] = 1;
  renderer.orbitCamera();
  orbitRequest[OrbitRight] = 1;
  renderer.orbitCamera();
  EXPECT_TRUE(sameFloat(cameraUp.y, tilted.y) && sameFloat(cameraUp.z, tilted.z));
}

TEST_F(CameraTest, NoRequestChangesNothing) {
  renderer.orbitCamera();
  EXPECT_EQ(cameraEye.y, 10.0f);
  EXPECT_EQ(facingSideStale, 0);
}

struct FacingCase {
  const char* name;
  Point3 eye;
  std::int32_t side;
};

class FacingSideTest : public CameraTest, public ::testing::WithParamInterface<FacingCase> {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    buildSideReferenceQuads();
  }
};

TEST_P(FacingSideTest, TheNearestSideWinsAndTiesGoToTheLaterSide) {
  cameraEye = GetParam().eye;
  facingSide = -1;
  facingSideStale = 1;
  updateFacingSide();
  EXPECT_EQ(facingSide, GetParam().side);
  EXPECT_EQ(facingSideStale, 0);
  facingSideStale = 1;  // unchanged eye, same result
  updateFacingSide();
  EXPECT_EQ(facingSide, GetParam().side);
}

INSTANTIATE_TEST_SUITE_P(
    Eyes, FacingSideTest,
    ::testing::Values(
        FacingCase{"start", {10, 10, 20}, 0}, FacingCase{"frontRightTie", {20, 0, 20}, 1},
        FacingCase{"threeWayTie", {10, 10, 10}, 4}, FacingCase{"backLeftTie", {-20, 10, -20}, 3},
        FacingCase{"above", {0, 30, 0}, 4}, FacingCase{"below", {0, -24.5f, 0}, 5},
        FacingCase{"back", {1, 2, -24}, 2}, FacingCase{"left", {-24, 2, 1}, 3},
        // One unit in the last place nearer one side
        // than the other: the scores differ in double
        // precision by less than half a unit of the
        // float they are stored as, so they tie and the
        // later side wins.
        FacingCase{"tieOnlyAsStoredFrontRight", {std::nextafter(20.0f, 0.0f), 0, 20}, 1},
        FacingCase{"tieOnlyAsStoredRightTop", {std::nextafter(10.0f, 11.0f), 10, 10}, 4}),
    CaseName());

TEST_F(FacingSideTest, NothingIsComputedWhileNotStale) {
  cameraEye = {0, 30, 0};
  facingSide = 0;
  updateFacingSide();
  EXPECT_EQ(facingSide, 0);
}

TEST_F(FacingSideTest, TheReferenceQuadsSitOnTheOuterExtent) {
  const float e = 3.1f;  // 3.0999999046325684
  const Point3 expected[sideCount][4] = {{{-e, e, e}, {-e, -e, e}, {e, -e, e}, {e, e, e}},
                                         {{e, e, e}, {e, -e, e}, {e, -e, -e}, {e, e, -e}},
                                         {{e, e, -e}, {e, -e, -e}, {-e, -e, -e}, {-e, e, -e}},
                                         {{-e, e, -e}, {-e, -e, -e}, {-e, -e, e}, {-e, e, e}},
                                         {{-e, e, -e}, {-e, e, e}, {e, e, e}, {e, e, -e}},
                                         {{-e, -e, -e}, {-e, -e, e}, {e, -e, e}, {e, -e, -e}}};
  for (int side = 0; side < sideCount; ++side) {
    for (int k = 0; k < 4; ++k) {
      const Point3& v = sideReferenceQuads[side][k];
      EXPECT_TRUE(sameFloat(v.x, expected[side][k].x) && sameFloat(v.y, expected[side][k].y) &&
                  sameFloat(v.z, expected[side][k].z))
          << "side " << side << " corner " << k;
    }
  }
}

// The scores of the six sides seen from the start eye (10, 10, 20), each the
// sum of the squared distances from the eye to its four corners, are 2019.32,
// 2267.32, 3011.32, 2763.32, 2267.32 and 2763.32: a quad on the wrong plane
// or a corner of the wrong sign scores otherwise.
TEST_F(FacingSideTest, TheReferenceQuadsScoreTheStartEyeAsListed) {
  const double listed[sideCount] = {2019.32, 2267.32, 3011.32, 2763.32, 2267.32, 2763.32};
  for (int side = 0; side < sideCount; ++side) {
    double score = 0.0;
    for (const Point3& corner : sideReferenceQuads[side]) {
      const double dx = static_cast<double>(corner.x) - 10.0;
      const double dy = static_cast<double>(corner.y) - 10.0;
      const double dz = static_cast<double>(corner.z) - 20.0;
      score += dx * dx + dy * dy + dz * dz;
    }
    EXPECT_NEAR(score, listed[side], 0.005) << "side " << side;
  }
}

}  // namespace
