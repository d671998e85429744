#include "view/facing_side.h"

Point3 sideReferenceQuads[sideCount][4];

namespace {

constexpr float e = 3.1f;  // the outer extent of the puzzle

// Each side's corners in stored order.
constexpr Point3 referenceQuadCorners[sideCount][4] = {
    /* 0 z+ */ {{-e, e, e}, {-e, -e, e}, {e, -e, e}, {e, e, e}},
    /* 1 x+ */ {{e, e, e}, {e, -e, e}, {e, -e, -e}, {e, e, -e}},
    /* 2 z- */ {{e, e, -e}, {e, -e, -e}, {-e, -e, -e}, {-e, e, -e}},
    /* 3 x- */ {{-e, e, -e}, {-e, -e, -e}, {-e, -e, e}, {-e, e, e}},
    /* 4 y+ */ {{-e, e, -e}, {-e, e, e}, {e, e, e}, {e, e, -e}},
    /* 5 y- */ {{-e, -e, -e}, {-e, -e, e}, {e, -e, e}, {e, -e, -e}},
};

}  // namespace

void buildSideReferenceQuads() {
  for (int side = 0; side < sideCount; ++side) {
    for (int corner = 0; corner < 4; ++corner) {
      sideReferenceQuads[side][corner] = referenceQuadCorners[side][corner];
    }
  }
}
