#!/usr/bin/env bash
# Runs the benchmarks: the recording-GL ones as they are, the real-GL ones in
# a window on a private X server. Extra arguments go to Google Benchmark.
#   bench/run.sh [--benchmark_repetitions=5 ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRIX_BUILD:-$root/build/default}"
cmake --build "$build" -j "$(nproc)" --target veltrix_turn_bench veltrix_gl_frame_bench

"$build/bench/veltrix_turn_bench" "$@"

exec {display_pipe}<> <(:)
Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
read -r -t 10 -u "$display_pipe" display
DISPLAY=":$display" "$build/bench/veltrix_gl_frame_bench" "$@"
