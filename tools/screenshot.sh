#!/usr/bin/env bash
# Makes the README's screenshots on a private X server: the program's first
# frame (the solved puzzle seen from the start camera), or the picture after
# some keys have been pressed, each as a user would press it.
#
#   tools/screenshot.sh [output.png [KEY...]]   default: docs/screenshot.png
#   tools/screenshot.sh docs/screenshot-scrambled.png h d q space
#
# KEY is an X keysym name (h, space, Right ...).
# Needs Xvfb and ImageMagick's `import`. Builds `veltrix` and the window tool
# of the end-to-end tests in build/default first. The program is closed the
# way a window manager closes a window (WM_DELETE_WINDOW), so a screenshot
# run also shows that the program ends cleanly.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$root/docs/screenshot.png}"
keys=("${@:2}")
build="${VELTRIX_BUILD:-$root/build/default}"
tool="$build/tests/e2e/veltrix_window_tool"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  (cd "$root" && cmake --preset default)
fi
cmake --build "$build" -j4 --target veltrix veltrix_window_tool

work="$(mktemp -d)"
server_pid=""
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server takes the first free display number and writes it, with a
# newline, once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
server_pid=$!
for _ in $(seq 200); do
  [[ "$(wc -l <"$work/display")" -ge 1 ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "screenshot: Xvfb ended before it took a display:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [[ "$(wc -l <"$work/display")" -lt 1 ]]; then
  echo "screenshot: Xvfb took no display within 10 s" >&2
  exit 1
fi

DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
"$build/veltrix" &
program_pid=$!
"$tool" wait-drawn
if ((${#keys[@]} > 0)); then
  "$tool" press "${keys[@]}"
fi

# With no window manager the window sits at (0, 0) with no decorations: its
# 800 × 600 inside is the top-left corner of the screen.
mkdir -p "$(dirname "$output")"
import -window root -crop 800x600+0+0 +repage -strip "$output"

"$tool" close
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.02
done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "screenshot: the program did not close within 2 s" >&2
  exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
if [[ "$status" -ne 0 ]]; then
  echo "screenshot: the program ended with status $status" >&2
  exit 1
fi
echo "screenshot: wrote $output"
