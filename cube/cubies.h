// The cube state: the 27 cubies with their corner points and coloured faces,
// and the ten slice tables that say which cubie sits in which cell.
//
// Cells are numbered 9 * layer + 3 * row + col: layer 0 is the top (highest
// y), row 0 the back (lowest z), col 0 the left (lowest x); cell 13 is the
// core. A cubie's id is the cell it occupies when the puzzle is solved.
//
// What the viewer sees comes only from the corner points; which cubies turn
// and which are drawn comes only from the slice tables.
#pragma once

#include <array>
#include <cstdint>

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

// Fills all 27 cubies in their solved state. Leaves the slice tables alone.
void buildCubies();
