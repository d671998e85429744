// The camera: it looks at the centre of the puzzle from a point on a sphere
// around it, and the arrow keys' requests orbit it about the world axes.
// initScene sets the eye and the target; the up vector starts upright as a
// plain initial value.
#pragma once

#include <cstdint>

#include "cube/cubies.h"

constexpr Point3 cameraStartEye = {10.0f, 10.0f, 20.0f};
constexpr Point3 cameraStartUp = {0.0f, 1.0f, 0.0f};

extern Point3 cameraEye;     // cameraStartEye once initScene has run
extern Point3 cameraTarget;  // the origin, never changed
extern Point3 cameraUp;      // starts as cameraStartUp

enum OrbitDirection : int { OrbitUp, OrbitDown, OrbitLeft, OrbitRight };
constexpr int orbitDirectionCount = 4;

// Set by the arrow keys; consumed by orbitCamera in the same frame.
extern std::uint8_t orbitRequest[orbitDirectionCount];

// The step angle: the float nearest to 0.1, widened (0.10000000149011612).
constexpr double orbitStepAngle = static_cast<double>(0.1f);
