#include "cube/turns.h"

#include <cmath>

#include "cube/cubies.h"
#include "cube/turn_stage.h"

std::uint8_t turnRequest[turnKindCount];

namespace {

// Grid coordinates of a cell, each -1, 0 or 1: X = col - 1, Y = 1 - layer,
// Z = row - 1.
struct GridPoint {
  int x;
  int y;
  int z;
};

GridPoint gridPointOf(int cell) {
  return {cell % 3 - 1, 1 - cell / 9, (cell / 3) % 3 - 1};
}

int cellOf(GridPoint p) {
  return 9 * (1 - p.y) + 3 * (p.z + 1) + (p.x + 1);
}

enum Axis { AxisX, AxisY, AxisZ };

// The two coordinates a turn rewrites, as members of a corner point: the
// first turns toward the second for a positive signed angle.
struct RotationPlane {
  float Point3::*first;
  float Point3::*second;
};

// How each kind turns. A corner (p, q) in the kind's plane becomes
//   p' = p cos a - q sin(sense a),  q' = p sin(sense a) + q cos a,
// which is, spelled out per kind (a the angle):
//   TurnTop     x' = x cos a - z sin a   z' = x sin a + z cos a
//   TurnBottom  x' = x cos a + z sin a   z' = z cos a - x sin a
//   TurnRight   y' = y cos a + z sin a   z' = z cos a - y sin a
//   TurnLeft    y' = y cos a - z sin a   z' = y sin a + z cos a
//   TurnFront   x' = x cos a + y sin a   y' = y cos a - x sin a
//   TurnBack    x' = x cos a - y sin a   y' = x sin a + y cos a
// and the middle kinds as the outer kind they turn with.
// `cells` maps a cubie's grid point to the one the completed turn brings it to.
struct TurnKindInfo {
  SliceTable* slab;
  Axis axis;
  int layerOnAxis;  // the slab's grid coordinate along the axis
  RotationPlane plane;
  double sense;
  GridPoint (*cells)(GridPoint);
};

const TurnKindInfo turnKinds[turnKindCount] = {
    /* TurnTop    */ {&topSlice,
                      AxisY,
                      1,
                      {&Point3::x, &Point3::z},
                      1.0,
                      [](GridPoint p) {
                        return GridPoint{-p.z, p.y, p.x};
                      }},
    /* TurnBottom */
    {&bottomSlice,
     AxisY,
     -1,
     {&Point3::x, &Point3::z},
     -1.0,
     [](GridPoint p) {
       return GridPoint{p.z, p.y, -p.x};
     }},
    /* TurnRight  */
    {&rightSlice,
     AxisX,
     1,
     {&Point3::y, &Point3::z},
     -1.0,
     [](GridPoint p) {
       return GridPoint{p.x, p.z, -p.y};
     }},
    /* TurnLeft   */
    {&leftSlice,
     AxisX,
     -1,
     {&Point3::y, &Point3::z},
     1.0,
     [](GridPoint p) {
       return GridPoint{p.x, -p.z, p.y};
     }},
    /* TurnFront  */
    {&frontSlice,
     AxisZ,
     1,
     {&Point3::x, &Point3::y},
     -1.0,
     [](GridPoint p) {
       return GridPoint{p.y, -p.x, p.z};
     }},
    /* TurnBack   */
    {&backSlice,
     AxisZ,
     -1,
     {&Point3::x, &Point3::y},
     1.0,
     [](GridPoint p) {
       return GridPoint{-p.y, p.x, p.z};
     }},
    /* TurnMiddleX */
    {&middleXSlice,
     AxisX,
     0,
     {&Point3::y, &Point3::z},
     -1.0,
     [](GridPoint p) {
       return GridPoint{p.x, p.z, -p.y};
     }},
    /* TurnMiddleXInverse */
    {&middleXSliceReversed,
     AxisX,
     0,
     {&Point3::y, &Point3::z},
     1.0,
     [](GridPoint p) {
       return GridPoint{p.x, -p.z, p.y};
     }},
    /* TurnMiddleZ */
    {&middleZSlice,
     AxisZ,
     0,
     {&Point3::x, &Point3::y},
     1.0,
     [](GridPoint p) {
       return GridPoint{-p.y, p.x, p.z};
     }},
    /* TurnMiddleZInverse */
    {&middleZSliceReversed,
     AxisZ,
     0,
     {&Point3::x, &Point3::y},
     -1.0,
     [](GridPoint p) {
       return GridPoint{p.y, -p.x, p.z};
     }},
};

int coordinateOn(Axis axis, GridPoint p) {
  switch (axis) {
    case AxisX:
      return p.x;
    case AxisY:
      return p.y;
    case AxisZ:
      return p.z;
  }
  return 0;
}

// The ten tables with the cell that each entry stands for.
struct TableCells {
  SliceTable* table;
  int cells[9];
};

int cellAt(int layer, int row, int col) {
  return 9 * layer + 3 * row + col;
}

template <typename CellOfEntry>
TableCells tableCells(SliceTable* table, CellOfEntry cellOfEntry) {
  TableCells t{table, {}};
  for (int i = 0; i < 9; ++i) {
    t.cells[i] = cellOfEntry(i);
  }
  return t;
}

const TableCells allTables[] = {
    tableCells(&topSlice, [](int i) { return cellAt(0, i / 3, i % 3); }),
    tableCells(&bottomSlice, [](int i) { return cellAt(2, i / 3, i % 3); }),
    tableCells(&frontSlice, [](int i) { return cellAt(i / 3, 2, i % 3); }),
    tableCells(&backSlice, [](int i) { return cellAt(i / 3, 0, 2 - i % 3); }),
    tableCells(&rightSlice, [](int i) { return cellAt(i / 3, 2 - i % 3, 2); }),
    tableCells(&leftSlice, [](int i) { return cellAt(i / 3, i % 3, 0); }),
    tableCells(&middleXSlice, [](int i) { return cellAt(i / 3, i % 3, 1); }),
    tableCells(&middleXSliceReversed, [](int i) { return cellAt(i / 3, 2 - i % 3, 1); }),
    tableCells(&middleZSlice, [](int i) { return cellAt(i / 3, 1, i % 3); }),
    tableCells(&middleZSliceReversed, [](int i) { return cellAt(i / 3, 1, 2 - i % 3); }),
};

constexpr int cellCount = 27;

}  // namespace

void rotateSlab(TurnKind kind, double angle) {
  const TurnKindInfo& info = turnKinds[kind];
  const double c = std::cos(angle);
  const double s = std::sin(angle) * info.sense;
  for (const std::int8_t id : *info.slab) {
    for (Point3& v : cubies[id].vertices) {
      const double p = v.*info.plane.first;
      const double q = v.*info.plane.second;
      v.*info.plane.first = static_cast<float>(p * c - q * s);
      v.*info.plane.second = static_cast<float>(p * s + q * c);
    }
  }
}

void permuteSliceTables(TurnKind kind) {
  const TurnKindInfo& info = turnKinds[kind];
  auto inSlab = [&info](int cell) {
    return coordinateOn(info.axis, gridPointOf(cell)) == info.layerOnAxis;
  };

  // Every id is read before any entry is written: first the occupancy of the
  // slab's cells as the tables agree on it, then the turned occupancy.
  std::int8_t occupant[cellCount] = {};
  for (const TableCells& t : allTables) {
    for (int i = 0; i < 9; ++i) {
      occupant[t.cells[i]] = (*t.table)[static_cast<std::size_t>(i)];
    }
  }
  std::int8_t turned[cellCount] = {};
  for (int cell = 0; cell < cellCount; ++cell) {
    if (inSlab(cell)) {
      turned[cellOf(info.cells(gridPointOf(cell)))] = occupant[cell];
    }
  }
  for (const TableCells& t : allTables) {
    for (int i = 0; i < 9; ++i) {
      if (inSlab(t.cells[i])) {
        (*t.table)[static_cast<std::size_t>(i)] = turned[t.cells[i]];
      }
    }
  }
}

void completeTurn(TurnKind kind) {
  permuteSliceTables(kind);
  turnStepAngle = 0.0f;
  turnFrameCount = 0;
  turnInProgress = 0;
  turnRequest[kind] = 0;
}

void instantTurn(TurnKind kind) {
  rotateSlab(kind, quarterTurnAngle);
  completeTurn(kind);
}
