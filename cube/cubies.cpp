#include "cube/cubies.h"

Cubie cubies[cubieCount];

// The face tables read their face from outside the puzzle, top row first, each
// row left to right; topSlice and bottomSlice read back row first, as seen
// from above. The two tables of a middle slab list its cells in mirrored
// orders, one for each sense in which it turns.
SliceTable topSlice = {0, 1, 2, 3, 4, 5, 6, 7, 8};
SliceTable bottomSlice = {18, 19, 20, 21, 22, 23, 24, 25, 26};
SliceTable frontSlice = {6, 7, 8, 15, 16, 17, 24, 25, 26};
SliceTable backSlice = {2, 1, 0, 11, 10, 9, 20, 19, 18};
SliceTable rightSlice = {8, 5, 2, 17, 14, 11, 26, 23, 20};
SliceTable leftSlice = {0, 3, 6, 9, 12, 15, 18, 21, 24};
SliceTable middleXSlice = {1, 4, 7, 10, 13, 16, 19, 22, 25};
SliceTable middleXSliceReversed = {7, 4, 1, 16, 13, 10, 25, 22, 19};
SliceTable middleZSlice = {3, 4, 5, 12, 13, 14, 21, 22, 23};
SliceTable middleZSliceReversed = {5, 4, 3, 14, 13, 12, 23, 22, 21};

namespace {

struct FaceSlotInfo {
  std::int32_t vertexIndices[4];
  float red;
  float green;
  float blue;
};

// Indexed by FaceSlot: the corners of each face and its colour on the outside.
constexpr FaceSlotInfo faceSlotInfo[faceSlotCount] = {
    /* FaceTop    */ {{0, 1, 2, 3}, 1.0f, 1.0f, 1.0f},  // white
    /* FaceFront  */ {{1, 5, 6, 2}, 1.0f, 0.0f, 0.0f},  // red
    /* FaceRight  */ {{2, 6, 7, 3}, 0.0f, 1.0f, 0.0f},  // green
    /* FaceBack   */ {{3, 7, 4, 0}, 1.0f, 0.5f, 0.0f},  // orange
    /* FaceLeft   */ {{0, 4, 5, 1}, 0.0f, 0.0f, 1.0f},  // blue
    /* FaceBottom */ {{4, 7, 6, 5}, 1.0f, 1.0f, 0.0f},  // yellow
};

// Extent of a cubie along x (by col) or z (by row): 2.0 wide, 0.1 gaps.
struct Extent {
  float low;
  float high;
};
constexpr Extent gridExtents[3] = {{-3.1f, -1.1f}, {-1.0f, 1.0f}, {1.1f, 3.1f}};

// The y extents are computed per layer in double precision from a drop that is
// itself stored as a float, so they are not the tidy decimals: layer 1's top
// lies at 1.00000012, not 1.0.
Extent layerExtent(int layer) {
  const float drop = static_cast<float>(layer * 0.1 + 2 * layer);
  return {static_cast<float>(1.1 - static_cast<double>(drop)),
          static_cast<float>(3.1 - static_cast<double>(drop))};
}

bool isOnOuterSurface(FaceSlot slot, int layer, int row, int col) {
  switch (slot) {
    case FaceTop:
      return layer == 0;
    case FaceBottom:
      return layer == 2;
    case FaceBack:
      return row == 0;
    case FaceFront:
      return row == 2;
    case FaceLeft:
      return col == 0;
    case FaceRight:
      return col == 2;
  }
  return false;
}

void buildCubie(Cubie& cubie, int layer, int row, int col) {
  for (int s = 0; s < faceSlotCount; ++s) {
    const FaceSlotInfo& info = faceSlotInfo[s];
    CubieFace& face = cubie.faces[s];
    const bool outer = isOnOuterSurface(static_cast<FaceSlot>(s), layer, row, col);
    face.red = outer ? info.red : 0.0f;
    face.green = outer ? info.green : 0.0f;
    face.blue = outer ? info.blue : 0.0f;
    for (int k = 0; k < 4; ++k) {
      face.vertexIndices[k] = info.vertexIndices[k];
    }
  }

  const Extent x = gridExtents[col];
  const Extent y = layerExtent(layer);
  const Extent z = gridExtents[row];
  cubie.vertices[0] = {x.low, y.high, z.low};
  cubie.vertices[1] = {x.low, y.high, z.high};
  cubie.vertices[2] = {x.high, y.high, z.high};
  cubie.vertices[3] = {x.high, y.high, z.low};
  cubie.vertices[4] = {x.low, y.low, z.low};
  cubie.vertices[5] = {x.low, y.low, z.high};
  cubie.vertices[6] = {x.high, y.low, z.high};
  cubie.vertices[7] = {x.high, y.low, z.low};
}

}  // namespace

void buildCubies() {
  for (int id = 0; id < cubieCount; ++id) {
    buildCubie(cubies[id], id / 9, (id / 3) % 3, id % 3);
  }
}
