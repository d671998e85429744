#include "tests/e2e/cube_model.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace e2e {
namespace {

constexpr double kHalfExtent = 3.1;
constexpr double kCellPitch = 2.1;  // from one cubie's centre to the next
constexpr double kStickerHalfWidth = 1.0;
constexpr double kInset = 0.7;  // sample points near the corners, 0.3 in from both edges
constexpr double kMarginPixels = 2.0;

int component(const GridVec& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
int& component(GridVec& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
double component(const Vec3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
double& component(Vec3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The axis along which a sticker's normal points.
int normalAxis(const Sticker& sticker) {
  return sticker.normal.x != 0 ? 0 : sticker.normal.y != 0 ? 1 : 2;
}

const char* sideName(const GridVec& normal) {
  if (normal.x != 0) {
    return normal.x > 0 ? "right" : "left";
  }
  if (normal.y != 0) {
    return normal.y > 0 ? "top" : "bottom";
  }
  return normal.z > 0 ? "front" : "back";
}

// A quarter turn: the stickers whose cubies have coordinate `slab` on `axis`
// turn clockwise as seen from the `seenFrom` end of that axis (+1 or −1).
struct TurnRule {
  int axis;
  int slab;
  int seenFrom;
};
// Indexed by Turn. Each outer layer turns clockwise seen from outside its own
// side; the middle slab along x turns as the right layer (MiddleX) or as the
// left one (MiddleXInverse), the middle slab along z as the back layer
// (MiddleZ) or as the front one (MiddleZInverse).
constexpr TurnRule kTurnRules[] = {
    {1, 1, 1},    // Top
    {1, -1, -1},  // Bottom
    {0, 1, 1},    // Right
    {0, -1, -1},  // Left
    {2, 1, 1},    // Front
    {2, -1, -1},  // Back
    {0, 0, 1},    // MiddleX
    {0, 0, -1},   // MiddleXInverse
    {2, 0, -1},   // MiddleZ
    {2, 0, 1},    // MiddleZInverse
};

// A quarter rotation about `axis`: clockwise seen from +axis is a
// right-handed rotation by −90°, so (p, q) → (q, −p) for the two following
// axes p, q in cyclic order; seen from −axis it goes the other way.
void rotateQuarter(GridVec& v, int axis, int seenFrom) {
  const int p = (axis + 1) % 3;
  const int q = (axis + 2) % 3;
  const int oldP = component(v, p);
  const int oldQ = component(v, q);
  component(v, p) = seenFrom > 0 ? oldQ : -oldQ;
  component(v, q) = seenFrom > 0 ? -oldP : oldP;
}

Vec3 centreOf(const Sticker& sticker) {
  return {kCellPitch * sticker.cell.x + sticker.normal.x,
          kCellPitch * sticker.cell.y + sticker.normal.y,
          kCellPitch * sticker.cell.z + sticker.normal.z};
}

// Which row of cubies a coordinate across a side falls in (−1, 0, 1), or
// nothing inside a gap.
std::optional<int> bandOf(double coordinate) {
  if (coordinate >= -kHalfExtent && coordinate <= -1.1) {
    return -1;
  }
  if (coordinate >= -1.0 && coordinate <= 1.0) {
    return 0;
  }
  if (coordinate >= 1.1 && coordinate <= kHalfExtent) {
    return 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rgb> stickerColourOf(const Rgb& found) {
  for (const Rgb& colour : {kWhite, kRed, kGreen, kOrange, kBlue, kYellow}) {
    if (near(found, colour, kChannelTolerance)) {
      return colour;
    }
  }
  return std::nullopt;
}

std::string describeColour(const Rgb& colour) {
  struct Named {
    const char* name;
    Rgb colour;
  };
  static const Named named[] = {{"white", kWhite},   {"red", kRed},   {"green", kGreen},
                                {"orange", kOrange}, {"blue", kBlue}, {"yellow", kYellow},
                                {"black", {0, 0, 0}}};
  std::ostringstream text;
  for (const Named& entry : named) {
    if (near(colour, entry.colour, kChannelTolerance)) {
      text << entry.name << ' ';
      break;
    }
  }
  text << colour;
  return text.str();
}

std::ostream& operator<<(std::ostream& out, Turn turn) {
  static const char* const names[] = {"top",      "bottom",
                                      "right",    "left",
                                      "front",    "back",
                                      "middle x", "middle x inverse",
                                      "middle z", "middle z inverse"};
  return out << names[static_cast<int>(turn)];
}

Vec3 pointOn(const Sticker& sticker, double across, double along) {
  const int axis = normalAxis(sticker);
  Vec3 point = centreOf(sticker);
  component(point, axis == 0 ? 1 : 0) += across;
  component(point, axis == 2 ? 1 : 2) += along;
  return point;
}

std::string describeSticker(const Sticker& sticker) {
  std::ostringstream text;
  text << sideName(sticker.normal) << " sticker at " << centreOf(sticker);
  return text.str();
}

CubeModel::CubeModel() {
  struct Side {
    GridVec normal;
    Rgb colour;
  };
  const Side sides[] = {{{0, 1, 0}, kWhite},   {{0, 0, 1}, kRed},   {{1, 0, 0}, kGreen},
                        {{0, 0, -1}, kOrange}, {{-1, 0, 0}, kBlue}, {{0, -1, 0}, kYellow}};
  for (const Side& side : sides) {
    for (int a = -1; a <= 1; ++a) {
      for (int b = -1; b <= 1; ++b) {
        GridVec cell = side.normal;
        Sticker sticker{cell, side.normal, side.colour};
        const int axis = normalAxis(sticker);
        component(sticker.cell, (axis + 1) % 3) = a;
        component(sticker.cell, (axis + 2) % 3) = b;
        stickers_.push_back(sticker);
      }
    }
  }
}

void CubeModel::turn(Turn turn) {
  const TurnRule& rule = kTurnRules[static_cast<int>(turn)];
  for (Sticker& sticker : stickers_) {
    if (component(sticker.cell, rule.axis) == rule.slab) {
      rotateQuarter(sticker.cell, rule.axis, rule.seenFrom);
      rotateQuarter(sticker.normal, rule.axis, rule.seenFrom);
    }
  }
}

void CubeModel::paint(const Sticker& where, const Rgb& colour) {
  for (Sticker& sticker : stickers_) {
    if (sticker.cell == where.cell && sticker.normal == where.normal) {
      sticker.colour = colour;
    }
  }
}

std::vector<StickerSample> CubeModel::samples(const Camera& camera) const {
  std::vector<StickerSample> result;
  const double offsets[][2] = {
      {0.0, 0.0}, {-kInset, -kInset}, {-kInset, kInset}, {kInset, -kInset}, {kInset, kInset}};
  for (const Sticker& sticker : stickers_) {
    const int axis = normalAxis(sticker);
    const int outward = component(sticker.normal, axis);
    if (component(camera.eye, axis) * outward <= kHalfExtent) {
      continue;  // its side is turned away from the eye, or seen edge-on
    }
    // The sticker's outline on the screen, corner by corner round it.
    const double h = kStickerHalfWidth;
    const WindowPoint outline[] = {
        project(camera, pointOn(sticker, -h, -h)), project(camera, pointOn(sticker, h, -h)),
        project(camera, pointOn(sticker, h, h)), project(camera, pointOn(sticker, -h, h))};
    const WindowPoint centre = project(camera, pointOn(sticker, 0.0, 0.0));
    for (const auto& offset : offsets) {
      const Vec3 world = pointOn(sticker, offset[0], offset[1]);
      const Pixel pixel = pixelContaining(project(camera, world));
      // The pixel's centre is what OpenGL samples: it must lie on the same
      // side of every edge as the sticker's centre, and far enough from it.
      bool inside = true;
      for (int corner = 0; corner < 4; ++corner) {
        const WindowPoint& a = outline[corner];
        const WindowPoint& b = outline[(corner + 1) % 4];
        const double distance = signedDistance(pixelCentre(pixel), a, b);
        const double centreSide = signedDistance(centre, a, b);
        if (distance * centreSide <= 0.0 || std::abs(distance) < kMarginPixels) {
          inside = false;
        }
      }
      if (inside) {
        result.push_back({sticker, world, pixel});
      }
    }
  }
  return result;
}

Rgb CubeModel::colourSeen(const Camera& camera, const WindowPoint& point) const {
  // Where the ray enters the puzzle's box, and through which side.
  const Vec3 direction = rayThrough(camera, point);
  double enter = -1e300;
  double leave = 1e300;
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const double origin = component(camera.eye, axis);
    const double step = component(direction, axis);
    if (step == 0.0) {
      if (std::abs(origin) > kHalfExtent) {
        return {0, 0, 0};
      }
      continue;
    }
    const double near = (-kHalfExtent - origin) / step;
    const double far = (kHalfExtent - origin) / step;
    if (std::min(near, far) > enter) {
      enter = std::min(near, far);
      enterAxis = axis;
    }
    leave = std::min(leave, std::max(near, far));
  }
  if (enterAxis < 0 || enter > leave || enter <= 0.0) {
    return {0, 0, 0};
  }
  GridVec normal{0, 0, 0};
  component(normal, enterAxis) = component(direction, enterAxis) > 0.0 ? -1 : 1;
  GridVec cell = normal;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == enterAxis) {
      continue;
    }
    const double hit = component(camera.eye, axis) + enter * component(direction, axis);
    const std::optional<int> band = bandOf(hit);
    if (!band) {
      return {0, 0, 0};  // a gap: the inner faces beyond it are black
    }
    component(cell, axis) = *band;
  }
  for (const Sticker& sticker : stickers_) {
    if (sticker.cell == cell && sticker.normal == normal) {
      return sticker.colour;
    }
  }
  return {0, 0, 0};
}

}  // namespace e2e
