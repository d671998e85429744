// The cube state: the 27 cubies with their corner points and coloured faces,
// and the ten slice tables that say which cubie sits in which cell.
//
// What the viewer sees comes only from the corner points; which cubies turn
// and which are drawn comes only from the slice tables.
#pragma once

#include <array>
#include <cstdint>

// Cells are numbered 9 * layer + 3 * row + col: layer 0 is the top (highest
// y), row 0 the back (lowest z), col 0 the left (lowest x); cell 13 is the
// core. A cubie's id is the cell it occupies when the puzzle is solved.
constexpr int cellCount = 27;
constexpr int cellAt(int layer, int row, int col) {
  return 9 * layer + 3 * row + col;
}
constexpr int layerOf(int cell) {
  return cell / 9;
}
constexpr int rowOf(int cell) {
  return (cell / 3) % 3;
}
constexpr int colOf(int cell) {
  return cell % 3;
}

struct Point3 {
  float x;
  float y;
  float z;
};

// The six face slots of a cubie, with the direction each faces when solved.
enum FaceSlot : int {
  FaceTop,     // +y
  FaceFront,   // +z
  FaceRight,   // +x
  FaceBack,    // -z
  FaceLeft,    // -x
  FaceBottom,  // -y
};
constexpr int faceSlotCount = 6;

struct CubieFace {
  float red;
  float green;
  float blue;
  // Corners of the quad, counter-clockwise seen from outside the cubie.
  std::int32_t vertexIndices[4];
};

// Corners 0-3 are the top square and 4-7 the bottom one, each running from the
// back-left corner through front-left and front-right to back-right.
struct Cubie {
  Point3 vertices[8];
  CubieFace faces[faceSlotCount];
};

constexpr int cubieCount = 27;

// Nine cubie ids of one 3x3 slab; entry i always stands for the same cell.
using SliceTable = std::array<std::int8_t, 9>;

extern Cubie cubies[cubieCount];

extern SliceTable topSlice;
extern SliceTable bottomSlice;
extern SliceTable frontSlice;
extern SliceTable backSlice;
extern SliceTable rightSlice;
extern SliceTable leftSlice;
extern SliceTable middleXSlice;
extern SliceTable middleXSliceReversed;
extern SliceTable middleZSlice;
extern SliceTable middleZSliceReversed;

// The ten tables taken together, always in this order.
enum SliceName : int {
  SliceTop,
  SliceBottom,
  SliceFront,
  SliceBack,
  SliceRight,
  SliceLeft,
  SliceMiddleX,
  SliceMiddleXReversed,
  SliceMiddleZ,
  SliceMiddleZReversed,
};
constexpr int sliceTableCount = 10;

// The ten tables themselves, which cubie sits in each entry's cell now.
inline constexpr SliceTable* sliceTables[sliceTableCount] = {
    &topSlice,  &bottomSlice,  &frontSlice,           &backSlice,    &rightSlice,
    &leftSlice, &middleXSlice, &middleXSliceReversed, &middleZSlice, &middleZSliceReversed,
};

// The cell that each entry of each table stands for. Since a cubie's id is its
// solved cell, this is also what the tables hold when the puzzle is solved, and
// they start from it.
//
// The face tables read their face from outside the puzzle, top row first, each
// row left to right; topSlice and bottomSlice read back row first, as seen
// from above. The two tables of a middle slab list its cells in mirrored
// orders, one for each sense in which it turns.
inline constexpr SliceTable sliceEntryCells[sliceTableCount] = {
    /* topSlice             */ {0, 1, 2, 3, 4, 5, 6, 7, 8},
    /* bottomSlice          */ {18, 19, 20, 21, 22, 23, 24, 25, 26},
    /* frontSlice           */ {6, 7, 8, 15, 16, 17, 24, 25, 26},
    /* backSlice            */ {2, 1, 0, 11, 10, 9, 20, 19, 18},
    /* rightSlice           */ {8, 5, 2, 17, 14, 11, 26, 23, 20},
    /* leftSlice            */ {0, 3, 6, 9, 12, 15, 18, 21, 24},
    /* middleXSlice         */ {1, 4, 7, 10, 13, 16, 19, 22, 25},
    /* middleXSliceReversed */ {7, 4, 1, 16, 13, 10, 25, 22, 19},
    /* middleZSlice         */ {3, 4, 5, 12, 13, 14, 21, 22, 23},
    /* middleZSliceReversed */ {5, 4, 3, 14, 13, 12, 23, 22, 21},
};

// Fills all 27 cubies in their solved state. Leaves the slice tables alone.
void buildCubies();
