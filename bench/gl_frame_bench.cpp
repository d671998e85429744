// The frame's own work on the real OpenGL, in a real window: the turn stage
// and the drawing submission, each iteration finished with glFinish so that
// the driver's share is inside the figure. The buffer swap, which waits for
// the display, is left out. Against it, a plain loop sends the same 324
// quads to the same GL. Needs an X server (bench/run.sh starts one).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/cube_renderer.h"
#include "app/main_window.h"
#include "bench/allocation_counter.h"
#include "bench/current_quads.h"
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

void bareQuads(benchmark::State& state) {
  if (!ensureWindow(state)) {
    return;
  }
  const std::vector<QuadRecord> quads = currentQuads();
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    sendQuads(quads);
    glFinish();
  }
  reportAllocations(state, before);
}
BENCHMARK(bareQuads)->Name("glBareQuads");

}  // namespace

BENCHMARK_MAIN();
