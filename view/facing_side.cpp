#include "view/facing_side.h"

#include "view/camera.h"

Point3 sideReferenceQuads[sideCount][4];
std::int32_t facingSide;
std::uint8_t facingSideStale;

namespace {

// The puzzle spans -outerExtent to outerExtent on each axis.
constexpr float outerExtent = 3.1f;

// Each side's corners in stored order, as the signs of their coordinates.
constexpr Point3 referenceQuadSigns[sideCount][4] = {
    /* 0 z+ */ {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}},
    /* 1 x+ */ {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},
    /* 2 z- */ {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    /* 3 x- */ {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
    /* 4 y+ */ {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
    /* 5 y- */ {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}},
};

}  // namespace

void buildSideReferenceQuads() {
  for (int side = 0; side < sideCount; ++side) {
    for (int corner = 0; corner < 4; ++corner) {
      const Point3& sign = referenceQuadSigns[side][corner];
      sideReferenceQuads[side][corner] = {sign.x * outerExtent, sign.y * outerExtent,
                                          sign.z * outerExtent};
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
