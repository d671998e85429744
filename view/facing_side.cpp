#include "view/facing_side.h"

#include "view/camera.h"

Point3 sideReferenceQuads[sideCount][4];
std::int32_t facingSide;
std::uint8_t facingSideStale;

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

namespace {

// Evaluated in double precision from the floats, stored as a float.
float sideScore(const Point3 (&quad)[4], const Point3& eye) {
  double sum = 0.0;
  for (const Point3& corner : quad) {
    const double dx = static_cast<double>(corner.x) - static_cast<double>(eye.x);
    const double dy = static_cast<double>(corner.y) - static_cast<double>(eye.y);
    const double dz = static_cast<double>(corner.z) - static_cast<double>(eye.z);
    sum += dx * dx + dy * dy + dz * dz;
  }
  return static_cast<float>(sum);
}

}  // namespace

void updateFacingSide() {
  if (!facingSideStale) {
    return;
  }
  std::int32_t best = 0;
  float bestScore = sideScore(sideReferenceQuads[0], cameraEye);
  for (std::int32_t side = 1; side < sideCount; ++side) {
    const float score = sideScore(sideReferenceQuads[side], cameraEye);
    if (!(score > bestScore)) {
      best = side;
      bestScore = score;
    }
  }
  facingSide = best;
  facingSideStale = 0;
}
