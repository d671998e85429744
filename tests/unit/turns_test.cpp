// Quarter turns: where the tables send each cubie, the vertices, and the
// invariants that hold over any sequence of turns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "tests/unit/test_support.h"

namespace {

// Each kind's cycles of cells (each cell's cubie moves to the next; the last
// to the first) and its fixed cell.
struct KindCycles {
  const char* name;
  TurnKind kind;
  int cycles[2][4];
  int fixedCell;
};

const KindCycles kindCycles[turnKindCount] = {
    {"top", TurnTop, {{0, 2, 8, 6}, {1, 5, 7, 3}}, 4},
    {"bottom", TurnBottom, {{18, 24, 26, 20}, {19, 21, 25, 23}}, 22},
    {"right", TurnRight, {{2, 20, 26, 8}, {5, 11, 23, 17}}, 14},
    {"left", TurnLeft, {{0, 6, 24, 18}, {3, 15, 21, 9}}, 12},
    {"front", TurnFront, {{6, 8, 26, 24}, {7, 17, 25, 15}}, 16},
    {"back", TurnBack, {{0, 18, 20, 2}, {1, 9, 19, 11}}, 10},
    {"middleX", TurnMiddleX, {{1, 19, 25, 7}, {4, 10, 22, 16}}, 13},
    {"middleXInverse", TurnMiddleXInverse, {{1, 7, 25, 19}, {4, 16, 22, 10}}, 13},
    {"middleZ", TurnMiddleZ, {{3, 21, 23, 5}, {4, 12, 22, 14}}, 13},
    {"middleZInverse", TurnMiddleZInverse, {{3, 5, 23, 21}, {4, 14, 22, 12}}, 13},
};

// The cell whose cubie a turn brings into `cell`, or the cell itself.
int predecessor(const KindCycles& k, int cell) {
  for (const auto& cycle : k.cycles) {
    for (int j = 0; j < 4; ++j) {
      if (cycle[j] == cell) {
        return cycle[(j + 3) % 4];
      }
    }
  }
  return cell;
}

bool inSlab(const KindCycles& k, int cell) {
  return cell == k.fixedCell || predecessor(k, cell) != cell;
}

// The occupant of every cell as the tables give it; fails the test if two
// tables disagree on a cell or the ids are not a permutation of 0-26.
std::array<int, 27> checkedOccupancy() {
  std::array<int, 27> occupant;
  occupant.fill(-1);
  for (int t = 0; t < 10; ++t) {
    for (int i = 0; i < 9; ++i) {
      const std::size_t cell = static_cast<std::size_t>(entryCell(t, i));
      const int id = (*sliceTables[t])[static_cast<std::size_t>(i)];
      EXPECT_TRUE(occupant[cell] == -1 || occupant[cell] == id)
          << "cell " << cell << " holds " << occupant[cell] << " and " << id;
      occupant[cell] = id;
    }
  }
  std::array<int, 27> seen{};
  for (const int id : occupant) {
    EXPECT_TRUE(id >= 0 && id < 27);
    if (id >= 0 && id < 27) {
      ++seen[static_cast<std::size_t>(id)];
    }
  }
  for (std::size_t id = 0; id < 27; ++id) {
    EXPECT_EQ(seen[id], 1) << "id " << id;
  }
  return occupant;
}

class TurnsTest : public ::testing::Test {
 protected:
  void SetUp() override { restoreStartState(); }
};

class OneTurnTest : public TurnsTest, public ::testing::WithParamInterface<KindCycles> {};

TEST_P(OneTurnTest, FromSolvedEveryTableFollowsTheCycles) {
  const KindCycles& k = GetParam();
  instantTurn(k.kind);
  for (int t = 0; t < 10; ++t) {
    for (int i = 0; i < 9; ++i) {
      const int cell = entryCell(t, i);
      EXPECT_EQ((*sliceTables[t])[static_cast<std::size_t>(i)], predecessor(k, cell))
          << sliceTableNames[t] << " entry " << i;
    }
  }
}

TEST_P(OneTurnTest, FourTurnsRestoreTheTables) {
  const CubeSnapshot solved = takeSnapshot();
  for (int n = 0; n < 4; ++n) {
    instantTurn(GetParam().kind);
  }
  EXPECT_TRUE(sameTables(takeSnapshot(), solved));
}

TEST_P(OneTurnTest, AngleZeroStoresEveryCoordinateUnchanged) {
  const CubeSnapshot before = takeSnapshot();
  rotateSlab(GetParam().kind, 0.0);
  EXPECT_TRUE(sameVertices(takeSnapshot(), before));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OneTurnTest, ::testing::ValuesIn(kindCycles), CaseName());

TEST_F(TurnsTest, WorkedExamples) {
  using T = SliceTable;
  instantTurn(TurnTop);
  EXPECT_EQ(topSlice, (T{6, 3, 0, 7, 4, 1, 8, 5, 2}));
  EXPECT_EQ(frontSlice, (T{8, 5, 2, 15, 16, 17, 24, 25, 26}));
  EXPECT_EQ(backSlice, (T{0, 3, 6, 11, 10, 9, 20, 19, 18}));
  EXPECT_EQ(rightSlice, (T{2, 1, 0, 17, 14, 11, 26, 23, 20}));
  EXPECT_EQ(leftSlice, (T{6, 7, 8, 9, 12, 15, 18, 21, 24}));
  EXPECT_EQ(middleXSlice, (T{3, 4, 5, 10, 13, 16, 19, 22, 25}));
  EXPECT_EQ(middleXSliceReversed, (T{5, 4, 3, 16, 13, 10, 25, 22, 19}));
  EXPECT_EQ(middleZSlice, (T{7, 4, 1, 12, 13, 14, 21, 22, 23}));
  EXPECT_EQ(middleZSliceReversed, (T{1, 4, 7, 14, 13, 12, 23, 22, 21}));
  EXPECT_EQ(bottomSlice, (T{18, 19, 20, 21, 22, 23, 24, 25, 26}));

  restoreStartState();
  instantTurn(TurnRight);
  EXPECT_EQ(rightSlice, (T{26, 17, 8, 23, 14, 5, 20, 11, 2}));
  EXPECT_EQ(topSlice, (T{0, 1, 8, 3, 4, 17, 6, 7, 26}));

  restoreStartState();
  instantTurn(TurnMiddleX);
  EXPECT_EQ(middleXSlice, (T{7, 16, 25, 4, 13, 22, 1, 10, 19}));
  EXPECT_EQ(middleXSliceReversed, (T{25, 16, 7, 22, 13, 4, 19, 10, 1}));
}

TEST_F(TurnsTest, AMiddleTurnAndItsInverseRestoreTheTables) {
  const CubeSnapshot solved = takeSnapshot();
  const TurnKind pairs[][2] = {{TurnMiddleX, TurnMiddleXInverse},
                               {TurnMiddleZ, TurnMiddleZInverse},
                               {TurnMiddleXInverse, TurnMiddleX},
                               {TurnMiddleZInverse, TurnMiddleZ}};
  instantTurn(TurnFront);  // from a state that is not solved, too
  const CubeSnapshot turned = takeSnapshot();
  for (const auto& pair : pairs) {
    instantTurn(pair[0]);
    instantTurn(pair[1]);
    EXPECT_TRUE(sameTables(takeSnapshot(), turned));
  }
  restoreSnapshot(solved);
}

TEST_F(TurnsTest, RandomSequencesKeepTheTablesOneConsistentPermutation) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> anyKind(0, turnKindCount - 1);
  for (int n = 0; n < 2000; ++n) {
    const KindCycles& k = kindCycles[anyKind(random)];
    const std::array<int, 27> before = checkedOccupancy();
    const CubeSnapshot tablesBefore = takeSnapshot();
    permuteSliceTables(k.kind);
    const std::array<int, 27> after = checkedOccupancy();
    for (int cell = 0; cell < 27; ++cell) {
      EXPECT_EQ(after[static_cast<std::size_t>(cell)],
                before[static_cast<std::size_t>(predecessor(k, cell))])
          << k.name << " cell " << cell;
    }
    // Nothing outside the slab is written.
    for (int t = 0; t < 10; ++t) {
      for (int i = 0; i < 9; ++i) {
        if (!inSlab(k, entryCell(t, i))) {
          EXPECT_EQ((*sliceTables[t])[static_cast<std::size_t>(i)],
                    tablesBefore.tables[t][static_cast<std::size_t>(i)])
              << k.name << " wrote " << sliceTableNames[t] << " entry " << i;
        }
      }
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  EXPECT_EQ(checkedOccupancy()[13], 13) << "the core never moves";
}

float ulpsApart(float a, float b) {
  return std::fabs(a - b) / (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b));
}

TEST_F(TurnsTest, AnInstantTopTurnCarriesCubieZerosCornerToTheBackRight) {
  const float yBefore = cubies[0].vertices[0].y;
  instantTurn(TurnTop);
  const Point3& v = cubies[0].vertices[0];
  EXPECT_LE(ulpsApart(v.x, 3.1f), 2.0f) << v.x;
  EXPECT_LE(ulpsApart(v.z, -3.1f), 2.0f) << v.z;
  EXPECT_TRUE(sameFloat(v.y, yBefore));
}

TEST_F(TurnsTest, TheAnglesHaveTheirBitPatterns) {
  std::uint64_t quarterBits;
  std::memcpy(&quarterBits, &quarterTurnAngle, sizeof quarterBits);
  EXPECT_EQ(quarterBits, 0x3FF921FB60000000u);
  EXPECT_EQ(floatBits(turnFrameAngle), 0x3E20D97Cu);
  // Ten steps make the quarter exactly (the product is exact in double).
  EXPECT_EQ(static_cast<double>(turnFrameAngle) * 10.0, quarterTurnAngle);
}

// After any turns, each cubie sits centred on the cell the tables give it,
// and each of its faces points outward from that centre.
void expectCubiesSitWhereTheTablesSay() {
  const std::array<int, 27> occupant = checkedOccupancy();
  for (int cell = 0; cell < 27; ++cell) {
    const int id = occupant[static_cast<std::size_t>(cell)];
    const Cubie& cubie = cubies[id];
    const double cx = 2.1 * (cell % 3 - 1), cy = 2.1 * (1 - cell / 9),
                 cz = 2.1 * ((cell / 3) % 3 - 1);
    double mx = 0, my = 0, mz = 0;
    for (const Point3& v : cubie.vertices) {
      mx += v.x / 8.0;
      my += v.y / 8.0;
      mz += v.z / 8.0;
    }
    EXPECT_NEAR(mx, cx, 1e-4) << "cubie " << id << " in cell " << cell;
    EXPECT_NEAR(my, cy, 1e-4) << "cubie " << id << " in cell " << cell;
    EXPECT_NEAR(mz, cz, 1e-4) << "cubie " << id << " in cell " << cell;
    for (const CubieFace& face : cubie.faces) {
      const Point3& a = cubie.vertices[face.vertexIndices[0]];
      const Point3& b = cubie.vertices[face.vertexIndices[1]];
      const Point3& c = cubie.vertices[face.vertexIndices[2]];
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const double fx = (a.x + c.x) / 2 - mx, fy = (a.y + c.y) / 2 - my, fz = (a.z + c.z) / 2 - mz;
      const double cosine =
          (nx * fx + ny * fy + nz * fz) /
          std::sqrt((nx * nx + ny * ny + nz * nz) * (fx * fx + fy * fy + fz * fz));
      EXPECT_NEAR(cosine, 1.0, 1e-5) << "a face of cubie " << id << " points inward";
    }
  }
}

TEST_P(OneTurnTest, TurnedCubiesSitInTheirNewCellsFacingOutward) {
  instantTurn(GetParam().kind);
  expectCubiesSitWhereTheTablesSay();
}

TEST_F(TurnsTest, AfterManyTurnsCubiesStillSitWhereTheTablesSay) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyKind(0, turnKindCount - 1);
  for (int n = 0; n < 500; ++n) {
    instantTurn(static_cast<TurnKind>(anyKind(random)));
  }
  expectCubiesSitWhereTheTablesSay();
}

// The rotation rule as the design writes it for each kind: both new values
// in double precision from the stored floats, each rounded to single
// precision once, on store; the coordinate along the axis not written.
Point3 turnedByTheRule(TurnKind kind, const Point3& v, double c, double s) {
  const double x = v.x, y = v.y, z = v.z;
  switch (kind) {
    case TurnTop:
      return {static_cast<float>(x * c - z * s), v.y, static_cast<float>(x * s + z * c)};
    case TurnBottom:
      return {static_cast<float>(x * c + z * s), v.y, static_cast<float>(z * c - x * s)};
    case TurnRight:
    case TurnMiddleX:
      return {v.x, static_cast<float>(y * c + z * s), static_cast<float>(z * c - y * s)};
    case TurnLeft:
    case TurnMiddleXInverse:
      return {v.x, static_cast<float>(y * c - z * s), static_cast<float>(y * s + z * c)};
    case TurnFront:
    case TurnMiddleZInverse:
      return {static_cast<float>(x * c + y * s), static_cast<float>(y * c - x * s), v.z};
    case TurnBack:
    case TurnMiddleZ:
      return {static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c), v.z};
  }
  return v;
}

// Whether a cubie lies in the kind's slab, judged from where its corners are:
// the slab's side of the puzzle along the kind's axis, or its middle.
bool liesInSlab(TurnKind kind, const Point3 (&corners)[8]) {
  double cx = 0, cy = 0, cz = 0;
  for (const Point3& v : corners) {
    cx += v.x / 8.0;
    cy += v.y / 8.0;
    cz += v.z / 8.0;
  }
  switch (kind) {
    case TurnTop:
      return cy > 1.0;
    case TurnBottom:
      return cy < -1.0;
    case TurnRight:
      return cx > 1.0;
    case TurnLeft:
      return cx < -1.0;
    case TurnFront:
      return cz > 1.0;
    case TurnBack:
      return cz < -1.0;
    case TurnMiddleX:
    case TurnMiddleXInverse:
      return std::fabs(cx) < 1.0;
    case TurnMiddleZ:
    case TurnMiddleZInverse:
      return std::fabs(cz) < 1.0;
  }
  return false;
}

double doubleFromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float floatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The corners of all 27 cubies, turned by the rule alone, to hold the
// program's cube state against.
struct CornerModel {
  Point3 corners[cubieCount][8];

  void turn(TurnKind kind, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (auto& cubie : corners) {
      if (liesInSlab(kind, cubie)) {
        for (Point3& v : cubie) {
          v = turnedByTheRule(kind, v, c, s);
        }
      }
    }
  }

  // The first corner where the program's cubies differ from the model, bit
  // for bit, as a message; empty when they all agree.
  std::string firstDifference() const {
    for (int id = 0; id < cubieCount; ++id) {
      for (int k = 0; k < 8; ++k) {
        const Point3& is = cubies[id].vertices[k];
        const Point3& rule = corners[id][k];
        if (!sameFloat(is.x, rule.x) || !sameFloat(is.y, rule.y) || !sameFloat(is.z, rule.z)) {
          std::ostringstream out;
          out << std::setprecision(9) << "cubie " << id << " corner " << k << " is (" << is.x
              << ", " << is.y << ", " << is.z << "), the rule gives (" << rule.x << ", " << rule.y
              << ", " << rule.z << ")";
          return out.str();
        }
      }
    }
    return {};
  }
};

// Every corner of every cubie, after instant and animated turns of every
// kind, holds exactly the value that the rule gives: a rotation in single
// precision, or a snap back to the grid when a turn completes, would each
// change some of them by a unit in the last place or more.
TEST_F(TurnsTest, EveryCornerTurnsByTheRuleBitForBit) {
  const double quarter = doubleFromBits(0x3FF921FB60000000);  // the instant turn's angle
  const double step = floatFromBits(0x3E20D97C);              // each animated frame's angle
  CornerModel model;
  std::set<std::uint32_t> gridValues;  // every coordinate of the solved puzzle
  for (int id = 0; id < cubieCount; ++id) {
    std::memcpy(model.corners[id], cubies[id].vertices, sizeof model.corners[id]);
    for (const Point3& v : cubies[id].vertices) {
      gridValues.insert({floatBits(v.x), floatBits(v.y), floatBits(v.z)});
    }
  }

  bool offTheGrid = false;
  for (int n = 0; n < 120; ++n) {
    // Every kind animated once from the solved puzzle, then a mixed sequence.
    const auto kind = static_cast<TurnKind>(n < turnKindCount ? n : (7 * n + n / 10) % 10);
    const bool animated = n < turnKindCount || n % 4 == 0;
    if (animated) {
      turnRequest[kind] = 1;
      for (int frame = 0; frame < 11; ++frame) {
        runTurnStage();
      }
      ASSERT_EQ(turnRequest[kind], 0) << "the turn has completed";
      for (int frame = 0; frame < 11; ++frame) {
        model.turn(kind, frame == 0 ? 0.0 : step);
      }
    } else {
      instantTurn(kind);
      model.turn(kind, quarter);
    }
    const std::string difference = model.firstDifference();
    ASSERT_EQ(difference, "") << "after turn " << n << " (kind " << kind << ", "
                              << (animated ? "animated" : "instant") << ")";
    for (int id = 0; id < cubieCount; ++id) {
      for (const Point3& v : cubies[id].vertices) {
        for (const float coordinate : {v.x, v.y, v.z}) {
          offTheGrid = offTheGrid || gridValues.count(floatBits(coordinate)) == 0;
        }
      }
    }
  }
  // The rule's own rounding leaves corners off the values of the solved
  // puzzle, so a snap back to the grid cannot agree with it.
  EXPECT_TRUE(offTheGrid);
}

TEST_F(TurnsTest, CompletingATurnPutsTheAnimationBackToIdleAndClearsOnlyItsRequest) {
  turnRequest[TurnBack] = 1;
  turnRequest[TurnFront] = 1;
  turnStepAngle = turnFrameAngle;
  turnFrameCount = 11;
  turnInProgress = 1;
  completeTurn(TurnBack);
  EXPECT_EQ(turnStepAngle, 0.0f);
  EXPECT_EQ(turnFrameCount, 0);
  EXPECT_EQ(turnInProgress, 0);
  EXPECT_EQ(turnRequest[TurnBack], 0);
  EXPECT_EQ(turnRequest[TurnFront], 1);
}

}  // namespace
