// The frame's own work and the turns, on the recording GL: no driver, so what
// is timed is the program's code and the cost of handing 324 quads over.
//   frame/idle, frame/turning  one drawFrame, with nothing pending or during
//                              an animated turn
//   bareQuads                  a plain loop sending the same 324 quads
//   scramble, instantTurn      fifty instant turns; one instant turn
// Each reports the heap allocations it made per iteration.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "bench/allocation_counter.h"
#include "bench/current_quads.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "platform/fake/fake_platform.h"
#include "view/frame_drawing.h"

namespace {

void startProgram() {
  fake::reset();
  if (!createMainWindow()) {
    std::abort();
  }
}

void reportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(heapAllocations() - before), benchmark::Counter::kAvgIterations);
}

void frameIdle(benchmark::State& state) {
  startProgram();
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    fake::clearCalls();
    renderer->drawFrame();
  }
  reportAllocations(state, before);
}
BENCHMARK(frameIdle)->Name("frame/idle");

void frameTurning(benchmark::State& state) {
  startProgram();
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    fake::clearCalls();
    turnRequest[TurnRight] = 1;  // keeps a turn running, frame after frame
    renderer->drawFrame();
  }
  reportAllocations(state, before);
}
BENCHMARK(frameTurning)->Name("frame/turning");

void bareQuads(benchmark::State& state) {
  startProgram();
  const std::vector<QuadRecord> quads = currentQuads();
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    fake::clearCalls();
    sendQuads(quads);
  }
  reportAllocations(state, before);
}
BENCHMARK(bareQuads);

void scrambleOnce(benchmark::State& state) {
  startProgram();
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    fake::clearCalls();
    scrambleRequest = 1;
    runTurnStage();
  }
  reportAllocations(state, before);
}
BENCHMARK(scrambleOnce)->Name("scramble");

void instantTurnOnce(benchmark::State& state) {
  startProgram();
  int kind = 0;
  const std::uint64_t before = heapAllocations();
  for (auto _ : state) {
    instantTurn(static_cast<TurnKind>(kind));
    kind = (kind + 1) % turnKindCount;
  }
  reportAllocations(state, before);
}
BENCHMARK(instantTurnOnce)->Name("instantTurn");

}  // namespace

BENCHMARK_MAIN();
