#include "view/camera.h"

Point3 cameraEye;
Point3 cameraTarget;
Point3 cameraUp = {0.0f, 1.0f, 0.0f};
