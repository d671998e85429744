#!/usr/bin/env bash
# Whole-program figures of veltrix beside a bare SDL window that only clears
# and swaps (veltrix_bare_window), measured in one run on one private Xvfb so
# that the ratios, not the bare times, are what to read.
#
#   bench/window_figures/measure.sh [--rounds N] [--seconds S]
#                                   [--build DIR] [--tools DIR]
#
# Each round runs both programs in turn (the order alternates), each for S
# seconds (default 5) with the swap probe preloaded, then closes its window
# with WM_DELETE_WINDOW. Prints, as medians over N rounds (default 3):
#   - frames per second over the steady part (after the first frame),
#   - CPU share of one core (CPU time / wall time), over the steady part and
#     over the whole run from exec to exit,
#   - the X server's CPU share over the same wall time (it copies each
#     presented frame too, and is not counted in the program's CPU time),
#   - time from exec to the return of the first swap,
#   - the spread of the gaps between swaps (median, 99th percentile, largest),
# with the ratio veltrix / bare_window for each.
#
# DIR defaults to build/default; the bare window and the probe are looked for
# in DIR/bench/window_figures unless --tools says otherwise, the window tool
# that closes the windows in DIR/tests/e2e. Build them with
#   cmake --build build/default -j4 --target veltrix veltrix_bare_window \
#     veltrix_swap_probe veltrix_window_tool
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

rounds=3
seconds=5
build="$root/build/default"
tools=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --tools) tools="$(cd "$2" && pwd)"; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ -n "$tools" ]] || tools="$build/bench/window_figures"

veltrix="$build/veltrix"
bare="$tools/veltrix_bare_window"
probe="$tools/libveltrix_swap_probe.so"
closer="$build/tests/e2e/veltrix_window_tool"
for file in "$veltrix" "$bare" "$probe" "$closer"; do
  if [[ ! -e "$file" ]]; then
    echo "measure.sh: $file is missing; build it first:" >&2
    echo "  cmake --build ${build#"$root"/} -j4 --target veltrix veltrix_bare_window" \
         "veltrix_swap_probe veltrix_window_tool" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "measure.sh: Xvfb is not installed" >&2; exit 1; }

# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
make_work veltrix_window_figures
trap 'exit 130' INT TERM

start_xvfb "$WORK" || exit 1
display="$DISPLAY"
xvfb_pid="$XVFB_PID"

# The X server's CPU time so far, in clock ticks (user + system).
xvfb_ticks() {
  awk '{ print $14 + $15 }' "/proc/$xvfb_pid/stat"
}

# Starts a program with the probe preloaded: the launcher notes
# CLOCK_MONOTONIC just before the exec, in the process that becomes the
# program (so its pid is the program's).
launch() {  # name program
  local name="$1" program="$2"
  python3 - "$WORK/$name.start" "$WORK/$name.probe" "$probe" "$display" "$program" \
    >"$WORK/$name.log" 2>&1 <<'PY' &
import os, sys, time
start_file, probe_out, probe, display, program = sys.argv[1:6]
env = dict(os.environ)
env.update(LD_PRELOAD=probe, VELTRIX_SWAP_PROBE_OUT=probe_out, DISPLAY=display)
with open(start_file, "a") as f:
    f.write("%d\n" % time.monotonic_ns())
os.execve(program, [program], env)
PY
  PROGRAM_PID=$!
}

# Runs one program for the set time, asks its window to close and waits
# (10 s at most) for it to exit.
run_once() {  # name program title
  local name="$1" program="$2" title="$3"
  local lines_before=0
  [[ -f "$WORK/$name.probe" ]] && lines_before=$(wc -l <"$WORK/$name.probe")
  xvfb_ticks >>"$WORK/$name.xbefore"
  launch "$name" "$program"
  sleep "$seconds"
  if ! close_program "$PROGRAM_PID" "$closer" "measure.sh: $name" close "$title"; then
    echo "its output:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
  fi
  PROGRAM_PID=""
  xvfb_ticks >>"$WORK/$name.xafter"
  local lines_after=0
  [[ -f "$WORK/$name.probe" ]] && lines_after=$(wc -l <"$WORK/$name.probe")
  if [[ $lines_after -ne $((lines_before + 1)) ]]; then
    echo "measure.sh: the probe wrote $((lines_after - lines_before)) line(s) for $name;" \
         "its output:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
  fi
}

echo "Xvfb on $display; $rounds round(s) of $seconds s per program, order alternating" >&2
for round in $(seq 1 "$rounds"); do
  if (( round % 2 == 1 )); then
    order=(veltrix bare_window)
  else
    order=(bare_window veltrix)
  fi
  for name in "${order[@]}"; do
    echo "  round $round: $name" >&2
    if [[ $name == veltrix ]]; then
      run_once veltrix "$veltrix" "Veltrix ou cube hongrois"
    else
      run_once bare_window "$bare" "veltrix_bare_window"
    fi
  done
done

python3 - "$WORK" "$rounds" "$seconds" "$(getconf CLK_TCK)" <<'PY'
import statistics, sys

work, rounds, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3]
ticks_per_second = int(sys.argv[4])

def runs(name):
    starts = [int(line) for line in open(f"{work}/{name}.start")]
    records = []
    for line in open(f"{work}/{name}.probe"):
        records.append({k: int(v) for k, v in (field.split("=") for field in line.split())})
    x_before = [int(line) for line in open(f"{work}/{name}.xbefore")]
    x_after = [int(line) for line in open(f"{work}/{name}.xafter")]
    assert len(starts) == len(records) == len(x_before) == len(x_after), name
    figures = []
    for start, r, xb, xa in zip(starts, records, x_before, x_after):
        steady = r["last_swap_ns"] - r["first_swap_ns"]
        if r["swaps"] < 2 or steady <= 0:
            sys.exit(f"measure.sh: {name} swapped {r['swaps']} time(s); no steady part")
        figures.append({
            "fps": (r["swaps"] - 1) * 1e9 / steady,
            "cpu_steady": (r["cpu_at_last_swap_ns"] - r["cpu_at_first_swap_ns"]) / steady,
            "cpu_whole": r["cpu_ns"] / (r["exit_ns"] - start),
            "x_cpu": (xa - xb) / ticks_per_second * 1e9 / (r["exit_ns"] - start),
            "first_ms": (r["first_swap_ns"] - start) / 1e6,
            "p50_ms": r["interval_p50_ns"] / 1e6,
            "p99_ms": r["interval_p99_ns"] / 1e6,
            "max_ms": r["interval_max_ns"] / 1e6,
            "late": r["intervals_over_1_5x_p50"],
            "swaps": r["swaps"],
        })
    return figures

veltrix, bare = runs("veltrix"), runs("bare_window")

rows = [
    ("frames per second (steady)", "fps", "{:.2f}"),
    ("CPU share of one core (steady)", "cpu_steady", "{:.2%}"),
    ("CPU share of one core (exec to exit)", "cpu_whole", "{:.2%}"),
    ("Xvfb's CPU share, same wall time", "x_cpu", "{:.2%}"),
    ("time to first frame (ms, exec to swap)", "first_ms", "{:.1f}"),
    ("gap between swaps, median (ms)", "p50_ms", "{:.3f}"),
    ("gap between swaps, 99th percentile (ms)", "p99_ms", "{:.3f}"),
    ("gap between swaps, largest (ms)", "max_ms", "{:.3f}"),
    ("gaps over 1.5x the median (count)", "late", "{:.0f}"),
]

def median(figures, key):
    return statistics.median(f[key] for f in figures)

print(f"medians over {rounds} round(s) of {seconds} s each, both programs on one Xvfb")
width = max(len(label) for label, _, _ in rows)
print(f"{'figure':<{width}}  {'veltrix':>10}  {'bare':>10}  {'veltrix/bare':>12}")
for label, key, form in rows:
    v, b = median(veltrix, key), median(bare, key)
    ratio = f"{v / b:.3f}" if b else "-"
    print(f"{label:<{width}}  {form.format(v):>10}  {form.format(b):>10}  {ratio:>12}")

print()
print("each run (fps, CPU steady, CPU whole, first frame ms, swaps):")
for name, figures in (("veltrix", veltrix), ("bare_window", bare)):
    for i, f in enumerate(figures, 1):
        print(f"  {name:<11} {i}: {f['fps']:7.2f} fps  {f['cpu_steady']:7.2%}  "
              f"{f['cpu_whole']:7.2%}  {f['first_ms']:7.1f} ms  {f['swaps']} swaps")
PY
