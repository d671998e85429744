// The solved puzzle as buildCubies makes it, and the slice tables' contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "cube/cubies.h"
#include "tests/unit/test_support.h"

namespace {

float fromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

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
      {9, 0, -3.1f, fromBits(0x3F800001), -3.1f},   // 1.00000012, not 1.0
      {9, 4, -3.1f, fromBits(0xBF7FFFFE), -3.1f},   // -0.999999881
      {18, 0, -3.1f, fromBits(0xBF8CCCCB), -3.1f},  // -1.09999979
      {26, 6, 3.1f, -3.1f, 3.1f},
  };
  for (const Case& c : cases) {
    const Point3& v = cubies[c.cubie].vertices[c.corner];
    EXPECT_TRUE(sameFloat(v.x, c.x) && sameFloat(v.y, c.y) && sameFloat(v.z, c.z))
        << "cubie " << c.cubie << " corner " << c.corner << " is (" << v.x << ", " << v.y << ", "
        << v.z << ")";
  }
  EXPECT_FLOAT_EQ(fromBits(0x3F800001), 1.00000012f);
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

TEST_F(CubeTest, EveryFaceNamesItsCornersInTheSlotTablesOrder) {
  // The same four corners in another order (another first corner, another
  // start of the winding) draw the same quad, so only the table tells.
  const std::int32_t slotCorners[faceSlotCount][4] = {
      {0, 1, 2, 3},  // top
      {1, 5, 6, 2},  // front
      {2, 6, 7, 3},  // right
      {3, 7, 4, 0},  // back
      {0, 4, 5, 1},  // left
      {4, 7, 6, 5},  // bottom
  };
  for (int id = 0; id < cubieCount; ++id) {
    for (int slot = 0; slot < faceSlotCount; ++slot) {
      const std::int32_t* k = cubies[id].faces[slot].vertexIndices;
      EXPECT_TRUE(std::equal(k, k + 4, slotCorners[slot]))
          << "cubie " << id << " slot " << slot << " has " << k[0] << ", " << k[1] << ", " << k[2]
          << ", " << k[3];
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

// Which cell each table's entry i stands for, as the reading orders say.
struct TableLayout {
  const char* name;
  const SliceTable* table;
  std::function<int(int)> cell;
};

int cellAt(int layer, int row, int col) {
  return 9 * layer + 3 * row + col;
}

TEST(SliceTableTest, SolvedTablesHoldTheCellsTheirEntriesStandFor) {
  const TableLayout layouts[] = {
      {"top", &topSlice, [](int i) { return cellAt(0, i / 3, i % 3); }},
      {"bottom", &bottomSlice, [](int i) { return cellAt(2, i / 3, i % 3); }},
      {"front", &frontSlice, [](int i) { return cellAt(i / 3, 2, i % 3); }},
      {"back", &backSlice, [](int i) { return cellAt(i / 3, 0, 2 - i % 3); }},
      {"right", &rightSlice, [](int i) { return cellAt(i / 3, 2 - i % 3, 2); }},
      {"left", &leftSlice, [](int i) { return cellAt(i / 3, i % 3, 0); }},
      {"middleX", &middleXSlice, [](int i) { return cellAt(i / 3, i % 3, 1); }},
      {"middleXReversed", &middleXSliceReversed, [](int i) { return cellAt(i / 3, 2 - i % 3, 1); }},
      {"middleZ", &middleZSlice, [](int i) { return cellAt(i / 3, 1, i % 3); }},
      {"middleZReversed", &middleZSliceReversed, [](int i) { return cellAt(i / 3, 1, 2 - i % 3); }},
  };
  int listedBy[cubieCount] = {};
  for (const TableLayout& layout : layouts) {
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ((*layout.table)[i], layout.cell(i)) << layout.name << " entry " << i;
    }
  }
  // The six face tables list every outer cell once, twice or three times and
  // never the core.
  for (int t = 0; t < 6; ++t) {
    for (const std::int8_t id : *layouts[t].table) {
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
