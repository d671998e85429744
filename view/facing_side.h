// The six fixed reference quads, one per side of the puzzle, from which the
// side nearest the eye is found. They belong to the world frame and do not
// follow the turns.
//
// Side order: 0 z+ (front in the start view), 1 x+, 2 z-, 3 x-, 4 y+, 5 y-:
// the four upright sides in turn around y, then top and bottom. This is not
// the face-slot order of a cubie.
#pragma once

#include "cube/cubies.h"

constexpr int sideCount = 6;

extern Point3 sideReferenceQuads[sideCount][4];

// Fills sideReferenceQuads; called once by initScene after buildCubies.
void buildSideReferenceQuads();
