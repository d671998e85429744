// The facing side: which side of the puzzle is nearest the eye, found from six
// fixed reference quads, one per side. They belong to the world frame and do not
// follow the turns.
//
// Side order: 0 z+ (front in the start view), 1 x+, 2 z-, 3 x-, 4 y+, 5 y-:
// the four upright sides in turn around y, then top and bottom. This is not
// the face-slot order of a cubie.
#pragma once

#include <cstdint>

#include "cube/cubies.h"

constexpr int sideCount = 6;

extern Point3 sideReferenceQuads[sideCount][4];

// Fills sideReferenceQuads; called once by initScene after buildCubies.
void buildSideReferenceQuads();

// The side nearest the eye, 0 to 5; the side keys are mapped through it.
extern std::int32_t facingSide;
// Set by every camera move; cleared once facingSide has been recomputed.
extern std::uint8_t facingSideStale;

// When stale, recomputes facingSide from the eye: the side whose reference
// quad has the smallest sum of squared distances from the eye to its corners,
// the later side winning a tie.
void updateFacingSide();
