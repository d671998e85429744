#include "tests/e2e/start_view.h"

#include <cassert>
#include <cmath>

namespace e2e {
namespace {

constexpr Vec3 kTarget{0.0, 0.0, 0.0};
constexpr double kFieldOfViewDegrees = 45.0;
// The near plane, read only by the assertion of project(), which a build with
// NDEBUG leaves out.
[[maybe_unused]] constexpr double kNear = 0.1;
constexpr double kPi = 3.14159265358979323846;

Vec3 minus(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalised(const Vec3& v) {
  const double length = std::sqrt(dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

// Camera frame of a look-at view: `forward` toward the target, `side` to the
// viewer's right, `up` completing the right-handed frame.
struct Frame {
  Vec3 forward;
  Vec3 side;
  Vec3 up;
};
Frame frameOf(const Camera& camera) {
  const Vec3 forward = normalised(minus(kTarget, camera.eye));
  const Vec3 side = normalised(cross(forward, camera.up));
  return {forward, side, cross(side, forward)};
}

// The perspective divide maps the vertical half-angle to the edge of the
// viewport, and x is squeezed by the aspect ratio.
const double kFocal = 1.0 / std::tan(kFieldOfViewDegrees / 2.0 * kPi / 180.0);
constexpr double kAspect = static_cast<double>(kClientWidth) / kClientHeight;

}  // namespace

WindowPoint project(const Camera& camera, const Vec3& world) {
  const Frame frame = frameOf(camera);
  const Vec3 offset = minus(world, camera.eye);
  const double depth = dot(frame.forward, offset);  // distance in front of the eye
  assert(depth > kNear);
  const double ndcX = kFocal / kAspect * dot(frame.side, offset) / depth;
  const double ndcY = kFocal * dot(frame.up, offset) / depth;

  // Viewport: OpenGL counts y from the bottom, X from the top.
  return {(ndcX + 1.0) / 2.0 * kClientWidth, kClientHeight - (ndcY + 1.0) / 2.0 * kClientHeight};
}

WindowPoint projectStartView(const Vec3& world) {
  return project(kStartCamera, world);
}

Vec3 rayThrough(const Camera& camera, const WindowPoint& point) {
  const Frame frame = frameOf(camera);
  const double ndcX = point.x / kClientWidth * 2.0 - 1.0;
  const double ndcY = 1.0 - point.y / kClientHeight * 2.0;
  const double across = ndcX * kAspect / kFocal;
  const double upward = ndcY / kFocal;
  return {frame.forward.x + across * frame.side.x + upward * frame.up.x,
          frame.forward.y + across * frame.side.y + upward * frame.up.y,
          frame.forward.z + across * frame.side.z + upward * frame.up.z};
}

Pixel pixelContaining(const WindowPoint& point) {
  return {static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y))};
}

WindowPoint pixelCentre(const Pixel& pixel) {
  return {pixel.x + 0.5, pixel.y + 0.5};
}

double signedDistance(const WindowPoint& point, const WindowPoint& a, const WindowPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return (dx * (point.y - a.y) - dy * (point.x - a.x)) / std::hypot(dx, dy);
}

}  // namespace e2e
