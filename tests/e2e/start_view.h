// Where the program's camera puts a point of the world in its window.
//
// This is the camera and projection that the program sets up, worked out here
// independently of it: a look-at view from an eye toward the origin (at the
// start the eye (10, 10, 20) with y up), a 45-degree vertical perspective with
// aspect 800 / 600 (near 0.1, far 1000), and the viewport (0, 0, 800, 600).
// The window's client area is the full 800 × 600 on a bare X server with no
// window manager, so window coordinates are also root-window coordinates there.
#pragma once

#include <ostream>

namespace e2e {

inline constexpr int kClientWidth = 800;
inline constexpr int kClientHeight = 600;

struct Vec3 {
  double x;
  double y;
  double z;
};

// A continuous position in the client area, in pixels from its top-left
// corner; pixel (i, j) covers [i, i + 1) × [j, j + 1) and is sampled by
// OpenGL at its centre (i + 0.5, j + 0.5).
struct WindowPoint {
  double x;
  double y;
};

struct Pixel {
  int x;
  int y;
};

// A look-at camera aimed at the origin.
struct Camera {
  Vec3 eye;
  Vec3 up;  // the up vector handed to the look-at, not necessarily square to the view
};
inline constexpr Camera kStartCamera{{10.0, 10.0, 20.0}, {0.0, 1.0, 0.0}};

WindowPoint project(const Camera& camera, const Vec3& world);
WindowPoint projectStartView(const Vec3& world);

// The direction, from the eye, of the ray that `point` of the window sees.
Vec3 rayThrough(const Camera& camera, const WindowPoint& point);

Pixel pixelContaining(const WindowPoint& point);
WindowPoint pixelCentre(const Pixel& pixel);

// Distance of `point` from the line through `a` and `b`, in pixels; points on
// opposite sides of the line get opposite signs.
double signedDistance(const WindowPoint& point, const WindowPoint& a, const WindowPoint& b);

// Coordinates of the puzzle need few digits; the stream's own precision is
// kept for whatever is written after them.
inline std::ostream& operator<<(std::ostream& out, const Vec3& v) {
  const std::streamsize precision = out.precision(4);
  out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
  out.precision(precision);
  return out;
}
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "pixel (" << p.x << ", " << p.y << ')';
}

}  // namespace e2e
