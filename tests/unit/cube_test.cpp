// The solved puzzle as buildCubies makes it, and the slice tables' contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cube/cubies.h"
#include "tests/unit/test_support.h"

namespace {

// The extents along each axis, as single-precision bit patterns: x by col and
// z by row are the plain constants; y by layer carries the rounding of its
// double-precision computation from a stored float drop.
struct AxisExtent {
  std::uint32_t low;
  std::uint32_t high;
};
constexpr AxisExtent xzExtents[3] = {
    {0xC0466666, 0xBF8CCCCD},  // -3.1 .. -1.1
    {0xBF800000, 0x3F800000},  // -1.0 .. 1.0
    {0x3F8CCCCD, 0x40466666},  //  1.1 .. 3.1
};
constexpr AxisExtent yExtents[3] = {
    {0x3F8CCCCD, 0x40466666},  // layer 0: 1.1 .. 3.1
    {0xBF7FFFFE, 0x3F800001},  // layer 1: -0.999999881 .. 1.00000012
    {0xC0466666, 0xBF8CCCCB},  // layer 2: -3.1 .. -1.09999979
};

class CubeTest : public ::testing::Test {
 protected:
  void SetUp() override { buildCubies(); }
};

TEST_F(CubeTest, CornersSitAtTheirCellsExtentsBitForBit) {
  // Corner k: x high for 2, 3, 6, 7; y low for 4-7; z high for 1, 2, 5, 6.
  const bool xHigh[8] = {false, false, true, true, false, false, true, true};
  const bool zHigh[8] = {false, true, true, false, false, true, true, false};
  for (int id = 0; id < cubieCount; ++id) {
    const int layer = id / 9, row = (id / 3) % 3, col = id % 3;
    for (int k = 0; k < 8; ++k) {
      const Point3& v = cubies[id].vertices[k];
      const std::uint32_t x = xHigh[k] ? xzExtents[col].high : xzExtents[col].low;
      const std::uint32_t y = k >= 4 ? yExtents[layer].low : yExtents[layer].high;
      const std::uint32_t z = zHigh[k] ? xzExtents[row].high : xzExtents[row].low;
      EXPECT_EQ(floatBits(v.x), x) << "cubie " << id << " corner " << k;
      EXPECT_EQ(floatBits(v.y), y) << "cubie " << id << " corner " << k;
      EXPECT_EQ(floatBits(v.z), z) << "cubie " << id << " corner " << k;
    }
  }
}

TEST_F(CubeTest, NamedCornersHaveTheirExactValues) {
  struct Case {
    int cubie;
    int corner;
    float x, y, z;
  };
  const Case cases[] = {
      {0, 0, -3.1f, 3.1f, -3.1f},
      {0, 6, -1.1f, 1.1f, -1.1f},
      // The middle layer spans y from -0.999999881 to 1.00000012, not from
      // -1 to 1, and the bottom layer's top lies at -1.09999979: each decimal
      // names one single-precision value.
      {9, 0, -3.1f, 1.00000012f, -3.1f},
      {9, 4, -3.1f, -0.999999881f, -3.1f},
      {18, 0, -3.1f, -1.09999979f, -3.1f},
      {26, 6, 3.1f, -3.1f, 3.1f},
  };
  for (const Case& c : cases) {
    const Point3& v = cubies[c.cubie].vertices[c.corner];
    EXPECT_TRUE(sameFloat(v.x, c.x) && sameFloat(v.y, c.y) && sameFloat(v.z, c.z))
        << "cubie " << c.cubie << " corner " << c.corner << " is (" << v.x << ", " << v.y << ", "
        << v.z << ")";
  }
}

struct Rgb {
  float red, green, blue;
  bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};
constexpr Rgb black{0, 0, 0}, white{1, 1, 1}, red{1, 0, 0}, green{0, 1, 0}, orange{1, 0.5f, 0},
    blue{0, 0, 1}, yellow{1, 1, 0};

Rgb colourOf(int id, FaceSlot slot) {
  const CubieFace& f = cubies[id].faces[slot];
  return {f.red, f.green, f.blue};
}

TEST_F(CubeTest, NamedCubiesHaveTheirColours) {
  struct Case {
    int cubie;
    Rgb top, front, right, back, left, bottom;
  };
  const Case cases[] = {
      {0, white, black, black, orange, blue, black},
      {4, white, black, black, black, black, black},
      {13, black, black, black, black, black, black},
      {22, black, black, black, black, black, yellow},
      {26, black, red, green, black, black, yellow},
  };
  for (const Case& c : cases) {
    const Rgb expected[faceSlotCount] = {c.top, c.front, c.right, c.back, c.left, c.bottom};
    for (int slot = 0; slot < faceSlotCount; ++slot) {
      EXPECT_EQ(colourOf(c.cubie, static_cast<FaceSlot>(slot)), expected[slot])
          << "cubie " << c.cubie << " slot " << slot;
    }
  }
}

TEST_F(CubeTest, FiftyFourFacesCarryTheSixColoursNineEachAndTheRestAreBlack) {
  const Rgb slotColour[faceSlotCount] = {white, red, green, orange, blue, yellow};
  int coloured[faceSlotCount] = {};
  int blackFaces = 0;
  for (int id = 0; id < cubieCount; ++id) {
    for (int slot = 0; slot < faceSlotCount; ++slot) {
      const Rgb c = colourOf(id, static_cast<FaceSlot>(slot));
      if (c == black) {
        ++blackFaces;
      } else {
        EXPECT_EQ(c, slotColour[slot]) << "cubie " << id << " slot " << slot;
        ++coloured[slot];
      }
    }
  }
  EXPECT_EQ(blackFaces, 108);
  for (int slot = 0; slot < faceSlotCount; ++slot) {
    EXPECT_EQ(coloured[slot], 9) << "slot " << slot;
  }
}

TEST_F(CubeTest, EveryFaceRunsThroughItsCornersFromTheFirstOneListed) {
  // The same four corners in another order (another first corner, another
  // start of the winding) draw the same quad, so only the positions in order
  // tell. Each face's corners, in order, as the ends of the cubie's extents
  // they lie at: x low or high, y top or bottom, z low or high.
  struct Ends {
    bool xHigh, yBottom, zHigh;
  };
  constexpr bool L = false, H = true, T = false, B = true;
  const Ends faceCorners[faceSlotCount][4] = {
      {{L, T, L}, {L, T, H}, {H, T, H}, {H, T, L}},  // top: corners 0, 1, 2, 3
      {{L, T, H}, {L, B, H}, {H, B, H}, {H, T, H}},  // front: 1, 5, 6, 2
      {{H, T, H}, {H, B, H}, {H, B, L}, {H, T, L}},  // right: 2, 6, 7, 3
      {{H, T, L}, {H, B, L}, {L, B, L}, {L, T, L}},  // back: 3, 7, 4, 0
      {{L, T, L}, {L, B, L}, {L, B, H}, {L, T, H}},  // left: 0, 4, 5, 1
      {{L, B, L}, {H, B, L}, {H, B, H}, {L, B, H}},  // bottom: 4, 7, 6, 5
  };
  for (int id = 0; id < cubieCount; ++id) {
    const int layer = id / 9, row = (id / 3) % 3, col = id % 3;
    for (int slot = 0; slot < faceSlotCount; ++slot) {
      const std::int32_t* k = cubies[id].faces[slot].vertexIndices;
      for (int n = 0; n < 4; ++n) {
        const Ends& e = faceCorners[slot][n];
        const Point3& v = cubies[id].vertices[k[n]];
        EXPECT_EQ(floatBits(v.x), e.xHigh ? xzExtents[col].high : xzExtents[col].low)
            << "cubie " << id << " slot " << slot << " corner " << n << " is index " << k[n];
        EXPECT_EQ(floatBits(v.y), e.yBottom ? yExtents[layer].low : yExtents[layer].high)
            << "cubie " << id << " slot " << slot << " corner " << n << " is index " << k[n];
        EXPECT_EQ(floatBits(v.z), e.zHigh ? xzExtents[row].high : xzExtents[row].low)
            << "cubie " << id << " slot " << slot << " corner " << n << " is index " << k[n];
      }
    }
  }
}

TEST_F(CubeTest, EveryFaceWindsCounterClockwiseSeenFromOutside) {
  const Point3 outward[faceSlotCount] = {{0, 1, 0},  {0, 0, 1},  {1, 0, 0},
                                         {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}};
  for (int id = 0; id < cubieCount; ++id) {
    const Cubie& c = cubies[id];
    for (int slot = 0; slot < faceSlotCount; ++slot) {
      const std::int32_t* k = c.faces[slot].vertexIndices;
      // Right-hand rule over the first three corners, and the fourth closes
      // the same turn.
      for (int start = 0; start < 4; ++start) {
        const Point3& a = c.vertices[k[start]];
        const Point3& b = c.vertices[k[(start + 1) % 4]];
        const Point3& d = c.vertices[k[(start + 2) % 4]];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = d.x - b.x, vy = d.y - b.y, vz = d.z - b.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double along = (nx * outward[slot].x + ny * outward[slot].y + nz * outward[slot].z);
        EXPECT_NEAR(along / length, 1.0, 1e-6) << "cubie " << id << " slot " << slot;
      }
    }
  }
}

TEST(SliceTableTest, SolvedTablesHoldTheCellsTheirEntriesStandFor) {
  for (int t = 0; t < sliceTableCount; ++t) {
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ((*sliceTables[t])[static_cast<std::size_t>(i)], entryCell(t, i))
          << sliceTableNames[t] << " entry " << i;
    }
  }
  // The six face tables list every outer cell once, twice or three times and
  // never the core.
  int listedBy[cubieCount] = {};
  for (int t = SliceTop; t <= SliceLeft; ++t) {
    for (const std::int8_t id : *sliceTables[t]) {
      ++listedBy[id];
    }
  }
  EXPECT_EQ(listedBy[13], 0);
  EXPECT_EQ(listedBy[0], 3);  // a corner
  EXPECT_EQ(listedBy[1], 2);  // an edge
  EXPECT_EQ(listedBy[4], 1);  // a face centre
  EXPECT_EQ(listedBy[26], 3);
}

}  // namespace
