// The camera's orbit and the side of the puzzle nearest the eye, worked out
// here from the program's rules: each arrow step turns the eye by 0.1 rad
// about a world axis (up and down about x, turning the up vector with it;
// left and right about y), and the facing side is the one whose centre lies
// nearest the eye.
#pragma once

#include <ostream>

#include "tests/e2e/start_view.h"

namespace e2e {

enum class Orbit { Up, Down, Left, Right };
std::ostream& operator<<(std::ostream& out, Orbit orbit);

// The camera after `steps` frames with one arrow held, from `from`. Values are
// kept in single precision between steps, as the program keeps them.
Camera orbited(const Camera& from, Orbit orbit, int steps);

// 0 z+, 1 x+, 2 z−, 3 x−, 4 y+, 5 y−: the side whose outward half-axis holds
// the largest coordinate of the eye, ties going to the higher index.
int facingSide(const Vec3& eye);

}  // namespace e2e
