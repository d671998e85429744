// The frame's own work on the real OpenGL, in a real window: the turn stage
// and the drawing submission, each iteration finished with glFinish so that
// the driver's share is inside the figure. The buffer swap, which waits for
// the display, is left out. Against it, a plain loop sends the same 324
// quads to the same GL. Needs an X server (bench/run.sh starts one).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "app/cube_renderer.h"
#include "app/main_window.h"
#include "bench/allocation_counter.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "view/frame_drawing.h"

namespace {

bool windowReady = false;

bool ensureWindow(benchmark::State& state) {
  if (!windowReady) {
    windowReady = createMainWindow();
  }
  if (!windowReady) {
    state.SkipWithError("no window: run under an X server");
  }
  return windowReady;
}

void reportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(heapAllocations() - before), benchmark::Counter::kAvgIterations);
}

void frameWork(benchmark::State& state, bool turning) {
  if (!ensureWindow(state)) {
    return;
  }
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    if (turning) {
      turnRequest[TurnRight] = 1;
    }
    runTurnStage();
    drawPuzzle();
    glFinish();
  }
  reportAllocations(state, before);
}

void frameIdle(benchmark::State& state) {
  frameWork(state, false);
}
BENCHMARK(frameIdle)->Name("glFrame/idle");

void frameTurning(benchmark::State& state) {
  frameWork(state, true);
}
BENCHMARK(frameTurning)->Name("glFrame/turning");

struct QuadRecord {
  float colour[3];
  float corners[4][3];
};

void bareQuads(benchmark::State& state) {
  if (!ensureWindow(state)) {
    return;
  }
  std::vector<QuadRecord> quads;
  const SliceTable* tables[] = {&frontSlice, &topSlice,  &bottomSlice,
                                &rightSlice, &leftSlice, &backSlice};
  for (const SliceTable* table : tables) {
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
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    glBegin(GL_QUADS);
    for (const QuadRecord& q : quads) {
      glColor3f(q.colour[0], q.colour[1], q.colour[2]);
      for (const auto& v : q.corners) {
        glVertex3f(v[0], v[1], v[2]);
      }
    }
    glEnd();
    glFinish();
  }
  reportAllocations(state, before);
}
BENCHMARK(bareQuads)->Name("glBareQuads");

}  // namespace

BENCHMARK_MAIN();
