#include "cube/turns.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "cube/cubies.h"

std::uint8_t turnRequest[turnKindCount];

namespace {

enum Axis : int { AxisX, AxisY, AxisZ };
constexpr int axisCount = 3;

// The plane that a turn about each axis rewrites: the two other axes in
// right-handed order, so that a positive rotation about the axis turns the
// first toward the second.
struct Plane {
  Axis first;
  Axis second;
};
constexpr Plane planeAbout[axisCount] = {
    /* AxisX */ {AxisY, AxisZ},
    /* AxisY */ {AxisZ, AxisX},
    /* AxisZ */ {AxisX, AxisY},
};

// The sense in which a kind turns for a positive angle, seen from the positive
// end of its axis toward the centre. Its value is the sign of the angle as a
// right-handed rotation about the positive axis.
enum TurnSense : int { SenseClockwise = -1, SenseCounterClockwise = 1 };

// Each kind turns the cubies that one slab table lists about an axis through
// the centre, in one sense.
struct TurnKindInfo {
  SliceName slab;
  Axis axis;
  TurnSense sense;
};

// Each outer layer turns clockwise seen from outside its own face, so the
// layers on the negative side of their axis turn counter-clockwise here.
constexpr TurnKindInfo turnKinds[turnKindCount] = {
    /* TurnTop            */ {SliceTop, AxisY, SenseClockwise},
    /* TurnBottom         */ {SliceBottom, AxisY, SenseCounterClockwise},
    /* TurnRight          */ {SliceRight, AxisX, SenseClockwise},
    /* TurnLeft           */ {SliceLeft, AxisX, SenseCounterClockwise},
    /* TurnFront          */ {SliceFront, AxisZ, SenseClockwise},
    /* TurnBack           */ {SliceBack, AxisZ, SenseCounterClockwise},
    /* TurnMiddleX        */ {SliceMiddleX, AxisX, SenseClockwise},
    /* TurnMiddleXInverse */ {SliceMiddleXReversed, AxisX, SenseCounterClockwise},
    /* TurnMiddleZ        */ {SliceMiddleZ, AxisZ, SenseCounterClockwise},
    /* TurnMiddleZInverse */ {SliceMiddleZReversed, AxisZ, SenseClockwise},
};

float Point3::*const coordinateOn[axisCount] = {&Point3::x, &Point3::y, &Point3::z};

// Grid coordinates of a cell along each axis, each -1, 0 or 1: x = col - 1,
// y = 1 - layer, z = row - 1.
struct GridPoint {
  int on[axisCount];
};

constexpr GridPoint gridPointOf(int cell) {
  return {{colOf(cell) - 1, 1 - layerOf(cell), rowOf(cell) - 1}};
}

constexpr int cellOf(const GridPoint& p) {
  return cellAt(1 - p.on[AxisY], p.on[AxisZ] + 1, p.on[AxisX] + 1);
}

// The cell to which a completed quarter turn carries the cubie in `cell`: the
// rotation of rotateSlab at a right angle, where the cosine is 0 and the sine
// the sense.
constexpr int cellAfterQuarterTurn(const TurnKindInfo& info, int cell) {
  const Plane plane = planeAbout[info.axis];
  GridPoint p = gridPointOf(cell);
  const int first = p.on[plane.first];
  const int second = p.on[plane.second];
  p.on[plane.first] = -info.sense * second;
  p.on[plane.second] = info.sense * first;
  return cellOf(p);
}

// For each cell, the cell whose cubie a completed quarter turn brings into it;
// -1 for a cell outside the slab.
using CellSources = std::array<std::int8_t, cellCount>;

constexpr CellSources cellSourcesOf(const TurnKindInfo& info) {
  CellSources from{};
  for (std::int8_t& source : from) {
    source = -1;
  }
  for (const std::int8_t cell : sliceEntryCells[info.slab]) {
    from[static_cast<std::size_t>(cellAfterQuarterTurn(info, cell))] = cell;
  }
  return from;
}

constexpr std::array<CellSources, turnKindCount> cellSourcesOfAllKinds() {
  std::array<CellSources, turnKindCount> all{};
  for (std::size_t kind = 0; kind < all.size(); ++kind) {
    all[kind] = cellSourcesOf(turnKinds[kind]);
  }
  return all;
}

constexpr std::array<CellSources, turnKindCount> cellSources = cellSourcesOfAllKinds();

// A kind's axis must turn its slab onto itself: every cell of the slab then
// receives a cubie from the slab.
constexpr bool turnsItsSlabOntoItself(std::size_t kind) {
  for (const std::int8_t cell : sliceEntryCells[turnKinds[kind].slab]) {
    if (cellSources[kind][static_cast<std::size_t>(cell)] < 0) {
      return false;
    }
  }
  return true;
}

constexpr bool everyKindTurnsItsSlabOntoItself() {
  for (std::size_t kind = 0; kind < turnKindCount; ++kind) {
    if (!turnsItsSlabOntoItself(kind)) {
      return false;
    }
  }
  return true;
}
static_assert(everyKindTurnsItsSlabOntoItself());

}  // namespace

// A corner's pair (p, q) in the kind's plane becomes, with s the sine of the
// angle signed by the sense, p' = p cos a - q s and q' = p s + q cos a: both
// from the old pair, in double precision, each rounded on store.
void rotateSlab(TurnKind kind, double angle) {
  const TurnKindInfo& info = turnKinds[kind];
  float Point3::*const first = coordinateOn[planeAbout[info.axis].first];
  float Point3::*const second = coordinateOn[planeAbout[info.axis].second];
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle) * static_cast<double>(info.sense);
  for (const std::int8_t id : *sliceTables[info.slab]) {
    for (Point3& v : cubies[id].vertices) {
      const double p = v.*first;
      const double q = v.*second;
      v.*first = static_cast<float>(p * cosine - q * sine);
      v.*second = static_cast<float>(p * sine + q * cosine);
    }
  }
}

void permuteSliceTables(TurnKind kind) {
  const CellSources& from = cellSources[static_cast<std::size_t>(kind)];

  // Every id is read before any entry is written: first the occupancy of the
  // cells as the tables agree on it, then each entry in the slab from the cell
  // whose cubie the turn brings into it.
  std::int8_t occupant[cellCount] = {};
  for (int t = 0; t < sliceTableCount; ++t) {
    for (std::size_t i = 0; i < sliceEntryCells[t].size(); ++i) {
      occupant[sliceEntryCells[t][i]] = (*sliceTables[t])[i];
    }
  }
  for (int t = 0; t < sliceTableCount; ++t) {
    for (std::size_t i = 0; i < sliceEntryCells[t].size(); ++i) {
      const std::int8_t source = from[static_cast<std::size_t>(sliceEntryCells[t][i])];
      if (source >= 0) {
        (*sliceTables[t])[i] = occupant[source];
      }
    }
  }
}
