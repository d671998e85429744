// The camera: it looks at the centre of the puzzle from a point on a sphere
// around it. initScene sets the eye and the target; the up vector starts
// upright as a plain initial value.
#pragma once

#include "cube/cubies.h"

extern Point3 cameraEye;     // (10, 10, 20) once initScene has run
extern Point3 cameraTarget;  // the origin, never changed
extern Point3 cameraUp;      // starts as (0, 1, 0)
