// CubeRenderer::orbitCamera: up and down turn the eye and the up vector about
// the world x axis, left and right turn the eye about the world y axis. The
// camera's own axes are never re-derived, so the view may roll.
#include "view/camera.h"

#include <cmath>

#include "app/cube_renderer.h"
#include "view/facing_side.h"

Point3 cameraEye;
Point3 cameraTarget;
Point3 cameraUp = cameraStartUp;

std::uint8_t orbitRequest[orbitDirectionCount];

namespace {

// About x by a, with cos and sin rounded to single precision first:
// (y, z) becomes (y cos a - z sin a, z cos a + y sin a).
void rotateAboutX(Point3& v, float c, float s) {
  const double y = v.y;
  const double z = v.z;
  v.y = static_cast<float>(y * static_cast<double>(c) - z * static_cast<double>(s));
  v.z = static_cast<float>(z * static_cast<double>(c) + y * static_cast<double>(s));
}

void orbitVertically(double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  rotateAboutX(cameraEye, c, s);
  rotateAboutX(cameraUp, c, s);
}

// About y by a, with cos and sin in double precision: (x, z) becomes
// (x cos a + z sin a, z cos a - x sin a). The up vector stays.
void orbitHorizontally(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double x = cameraEye.x;
  const double z = cameraEye.z;
  cameraEye.x = static_cast<float>(x * c + z * s);
  cameraEye.z = static_cast<float>(z * c - x * s);
}

struct OrbitMove {
  void (*turn)(double angle);
  double angle;
};

// In the order the requests are looked at.
const OrbitMove orbitMoves[orbitDirectionCount] = {
    /* OrbitUp    */ {orbitVertically, -orbitStepAngle},
    /* OrbitDown  */ {orbitVertically, orbitStepAngle},
    /* OrbitLeft  */ {orbitHorizontally, -orbitStepAngle},
    /* OrbitRight */ {orbitHorizontally, orbitStepAngle},
};

}  // namespace

void CubeRenderer::orbitCamera() {
  for (int direction = 0; direction < orbitDirectionCount; ++direction) {
    if (!orbitRequest[direction]) {
      continue;
    }
    orbitRequest[direction] = 0;
    facingSideStale = 1;
    orbitMoves[direction].turn(orbitMoves[direction].angle);
  }
}
