#!/usr/bin/env bash
# Runs the benchmarks: the recording-GL ones as they are, the real-GL ones in
# a window on a private X server. Extra arguments go to Google Benchmark.
#   bench/run.sh [--benchmark_repetitions=5 ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRIX_BUILD:-$root/build/default}"
cmake --build "$build" -j "$(nproc)" --target veltrix_turn_bench veltrix_gl_frame_bench

"$build/bench/veltrix_turn_bench" "$@"

# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
make_work veltrix_bench
start_xvfb "$WORK" || exit 1
"$build/bench/veltrix_gl_frame_bench" "$@"
