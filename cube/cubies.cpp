#include "cube/cubies.h"

Cubie cubies[cubieCount];

SliceTable topSlice = sliceEntryCells[SliceTop];
SliceTable bottomSlice = sliceEntryCells[SliceBottom];
SliceTable frontSlice = sliceEntryCells[SliceFront];
SliceTable backSlice = sliceEntryCells[SliceBack];
SliceTable rightSlice = sliceEntryCells[SliceRight];
SliceTable leftSlice = sliceEntryCells[SliceLeft];
SliceTable middleXSlice = sliceEntryCells[SliceMiddleX];
SliceTable middleXSliceReversed = sliceEntryCells[SliceMiddleXReversed];
SliceTable middleZSlice = sliceEntryCells[SliceMiddleZ];
SliceTable middleZSliceReversed = sliceEntryCells[SliceMiddleZReversed];

namespace {

// A cell's three indices, in this order.
enum CellIndex : int { IndexLayer, IndexRow, IndexCol };

// A face slot lies on the outer surface where its cell's index has this value.
struct OuterBoundary {
  CellIndex index;
  int value;
};

struct FaceSlotInfo {
  std::int32_t vertexIndices[4];
  float red;
  float green;
  float blue;
  OuterBoundary outer;
};

// Indexed by FaceSlot: the corners of each face, its colour on the outside,
// and where it is on the outside.
constexpr FaceSlotInfo faceSlotInfo[faceSlotCount] = {
    /* FaceTop    */ {{0, 1, 2, 3}, 1.0f, 1.0f, 1.0f, {IndexLayer, 0}},  // white
    /* FaceFront  */ {{1, 5, 6, 2}, 1.0f, 0.0f, 0.0f, {IndexRow, 2}},    // red
    /* FaceRight  */ {{2, 6, 7, 3}, 0.0f, 1.0f, 0.0f, {IndexCol, 2}},    // green
    /* FaceBack   */ {{3, 7, 4, 0}, 1.0f, 0.5f, 0.0f, {IndexRow, 0}},    // orange
    /* FaceLeft   */ {{0, 4, 5, 1}, 0.0f, 0.0f, 1.0f, {IndexCol, 0}},    // blue
    /* FaceBottom */ {{4, 7, 6, 5}, 1.0f, 1.0f, 0.0f, {IndexLayer, 2}},  // yellow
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

void buildCubie(Cubie& cubie, int cell) {
  const int layer = layerOf(cell);
  const int row = rowOf(cell);
  const int col = colOf(cell);
  const int indices[3] = {layer, row, col};
  for (int s = 0; s < faceSlotCount; ++s) {
    const FaceSlotInfo& info = faceSlotInfo[s];
    CubieFace& face = cubie.faces[s];
    const bool outer = indices[info.outer.index] == info.outer.value;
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
    buildCubie(cubies[id], id);
  }
}
