#include "tests/e2e/orbit_model.h"

#include <cmath>

namespace e2e {
namespace {

// The step angle is the single-precision value nearest to 0.1.
const double kStep = static_cast<double>(0.1F);

struct FloatVec {
  float x;
  float y;
  float z;
};

FloatVec narrowed(const Vec3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
Vec3 widened(const FloatVec& v) {
  return {v.x, v.y, v.z};
}

// About the world x axis; the program rounds cos and sin to single precision
// for this rotation.
void turnAboutX(FloatVec& v, double angle) {
  const double c = static_cast<float>(std::cos(angle));
  const double s = static_cast<float>(std::sin(angle));
  const double y = v.y;
  const double z = v.z;
  v.y = static_cast<float>(y * c - z * s);
  v.z = static_cast<float>(z * c + y * s);
}

// About the world y axis, with cos and sin kept in double precision.
void turnAboutY(FloatVec& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double x = v.x;
  const double z = v.z;
  v.x = static_cast<float>(x * c + z * s);
  v.z = static_cast<float>(z * c - x * s);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Orbit orbit) {
  static const char* const names[] = {"up", "down", "left", "right"};
  return out << names[static_cast<int>(orbit)];
}

Camera orbited(const Camera& from, Orbit orbit, int steps) {
  FloatVec eye = narrowed(from.eye);
  FloatVec up = narrowed(from.up);
  for (int step = 0; step < steps; ++step) {
    switch (orbit) {
      case Orbit::Up:
        turnAboutX(eye, -kStep);
        turnAboutX(up, -kStep);
        break;
      case Orbit::Down:
        turnAboutX(eye, kStep);
        turnAboutX(up, kStep);
        break;
      case Orbit::Left:
        turnAboutY(eye, -kStep);
        break;
      case Orbit::Right:
        turnAboutY(eye, kStep);
        break;
    }
  }
  return {widened(eye), widened(up)};
}

int facingSide(const Vec3& eye) {
  const double reach[] = {eye.z, eye.x, -eye.z, -eye.x, eye.y, -eye.y};
  int best = 0;
  for (int side = 1; side < 6; ++side) {
    if (reach[side] >= reach[best]) {
      best = side;
    }
  }
  return best;
}

}  // namespace e2e
