// The roundings of the geometry, bit for bit: each new coordinate is a sum of
// two products evaluated in double precision, rounded to single precision
// once, when it is stored. A fused multiply-add keeps one of the products
// unrounded; where the two products nearly cancel, that moves the result by
// an ulp of the stored float. Each case lies at such a cancellation, where
// either fused form (the one product exact, or the other) stores a different
// float from the rule. The expected bits are the rule's, worked out in exact
// arithmetic from the correctly rounded cosine and sine of the angle (which
// the C libraries give at these angles), so a build that lets the compiler
// contract these expressions fails here.
//
// There is no case at the instant turn's angle: its cosine is nearly 0, and
// at a cancellation there the result shows a C library's inaccuracy in that
// cosine (the Windows build's is off by hundreds of units in the last place)
// more than the rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/cube_renderer.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"

namespace {

float floatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Point3 pointFromBits(const std::uint32_t (&bits)[3]) {
  return {floatFromBits(bits[0]), floatFromBits(bits[1]), floatFromBits(bits[2])};
}

void expectSameBits(const Point3& seen, const std::uint32_t (&expected)[3]) {
  EXPECT_EQ(floatBits(seen.x), expected[0]) << "x " << seen.x;
  EXPECT_EQ(floatBits(seen.y), expected[1]) << "y " << seen.y;
  EXPECT_EQ(floatBits(seen.z), expected[2]) << "z " << seen.z;
}

// One corner of a slab, placed a few units in the last place off the grid (as
// earlier turns leave it), one animation step short of a plane through the
// axis: the step brings one coordinate to nearly 0.
struct SlabCase {
  const char* name;
  TurnKind kind;
  int cubie;  // in the kind's slab in the solved state
  std::uint32_t corner[3];
  std::uint32_t rotated[3];
};

class SlabRounding : public ::testing::TestWithParam<SlabCase> {
 protected:
  void SetUp() override { restoreStartState(); }
  void TearDown() override { restoreStartState(); }
};

TEST_P(SlabRounding, StoresTheRoundedSumOfTheRoundedProducts) {
  const SlabCase& c = GetParam();
  Point3& corner = cubies[c.cubie].vertices[0];
  corner = pointFromBits(c.corner);
  rotateSlab(c.kind, static_cast<double>(turnFrameAngle));
  expectSameBits(corner, c.rotated);
}

// Each case's rotated coordinates, as decimals: first the one that the
// rotation brings to nearly 0.
const SlabCase slabCases[] = {
    // x' = x cos a - z sin a = 1.88593035e-08; z' = 3.13864684.
    {"topStepNearlyToXZero",
     TurnTop,
     0,
     {0x3efb6361, 0x40466666, 0x4046667b},
     {0x32a2000c, 0x40466666, 0x4048df97}},
    // y' = y cos a + z sin a = -5.19200682e-09; z' = 1.11371493.
    {"rightStepNearlyToYZero",
     TurnRight,
     2,
     {0x40466666, 0xbe32679f, 0x3f8ccce8},
     {0x40466666, 0xb1b26560, 0x3f8e8e36}},
    // z' = z cos a - y sin a = -2.75135505e-08; y' = 2.12617683.
    {"rightStepNearlyToZZero",
     TurnRight,
     2,
     {0x40466666, 0x40066667, 0x3eaa4b82},
     {0x40466666, 0x40081348, 0xb2ec56f0}},
};
INSTANTIATE_TEST_SUITE_P(Cancellations, SlabRounding, ::testing::ValuesIn(slabCases), CaseName());

// The eye at the start height, one horizontal step short of a vertical plane
// through the y axis. The vertical steps multiply two floats, whose product
// is exact in double precision, so fusing cannot change them: they have no
// case here.
struct OrbitCase {
  const char* name;
  OrbitDirection direction;
  std::uint32_t eye[3];
  std::uint32_t turned[3];
};

class OrbitRounding : public ::testing::TestWithParam<OrbitCase> {
 protected:
  void SetUp() override { restoreStartState(); }
  void TearDown() override { restoreStartState(); }
  CubeRenderer renderer;
};

TEST_P(OrbitRounding, StoresTheRoundedSumOfTheRoundedProducts) {
  const OrbitCase& c = GetParam();
  cameraEye = pointFromBits(c.eye);
  orbitRequest[c.direction] = 1;
  renderer.orbitCamera();
  expectSameBits(cameraEye, c.turned);
}

const OrbitCase orbitCases[] = {
    // From (22.2000084, 10, 2.22743058), a = 0.1: z' = z cos a - x sin a =
    // -1.36377114e-08; x' = 22.3114719.
    {"rightNearlyToZZero",
     OrbitRight,
     {0x41b1999e, 0x41200000, 0x400e8e39},
     {0x41b27de5, 0x41200000, 0xb26a4b4a}},
    // From (2.22743058, 10, 22.2000084), a = -0.1: x' = x cos a + z sin a =
    // -1.36377114e-08; z' = 22.3114719.
    {"leftNearlyToXZero",
     OrbitLeft,
     {0x400e8e39, 0x41200000, 0x41b1999e},
     {0xb26a4b4a, 0x41200000, 0x41b27de5}},
};
INSTANTIATE_TEST_SUITE_P(Cancellations, OrbitRounding, ::testing::ValuesIn(orbitCases), CaseName());

}  // namespace
