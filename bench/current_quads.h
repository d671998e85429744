// The quads of one frame of the puzzle as it stands, copied into a plain
// array, for the benchmarks' bare loops that send the same quads to the GL.
#pragma once

#include <vector>

struct QuadRecord {
  float colour[3];
  float corners[4][3];
};

std::vector<QuadRecord> currentQuads();
// Sends them as one glBegin(GL_QUADS) ... glEnd() batch.
void sendQuads(const std::vector<QuadRecord>& quads);
