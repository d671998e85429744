/*
 * Copies the puzzle's quads in slice order and replays them to OpenGL. currentQuads resolves
 * vertex indices into coordinates, so sendQuads reads no cubie data and later turns leave the copy
 * unchanged.
 */
#include "bench/current_quads.h"

#include <cstdint>

#include <GL/gl.h>

#include "cube/cubies.h"

std::vector<QuadRecord> currentQuads() {
  std::vector<QuadRecord> quads;
  const SliceTable* tables[] = {&frontSlice, &topSlice,  &bottomSlice,
                                &rightSlice, &leftSlice, &backSlice};
  for (const SliceTable* table : tables) {
    // A cubie listed in several slices is copied once for each.
    for (const std::int8_t id : *table) {
      for (const CubieFace& face : cubies[id].faces) {
        QuadRecord q{{face.red, face.green, face.blue}, {}};
        for (int k = 0; k < 4; ++k) {
          const Point3& v = cubies[id].vertices[face.vertexIndices[k]];
          q.corners[k][0] = v.x;
          q.corners[k][1] = v.y;
          q.corners[k][2] = v.z;
        }
        quads.push_back(q);
      }
    }
  }
  return quads;
}

void sendQuads(const std::vector<QuadRecord>& quads) {
  glBegin(GL_QUADS);
  for (const QuadRecord& q : quads) {
    // The current colour holds until changed, so one call covers all four corners.
    glColor3f(q.colour[0], q.colour[1], q.colour[2]);
    for (const auto& v : q.corners) {
      glVertex3f(v[0], v[1], v[2]);
    }
  }
  glEnd();
}
