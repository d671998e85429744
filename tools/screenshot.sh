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

# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
make_work veltrix_screenshot

# -noreset keeps the server's state between the tool's connections.
start_xvfb "$WORK" -noreset || exit 1
"$build/veltrix" &
PROGRAM_PID=$!
"$tool" wait-drawn
if ((${#keys[@]} > 0)); then
  "$tool" press "${keys[@]}"
fi

# With no window manager the window sits at (0, 0) with no decorations: its
# 800 × 600 inside is the top-left corner of the screen.
mkdir -p "$(dirname "$output")"
import -window root -crop 800x600+0+0 +repage -strip "$output"

close_program "$PROGRAM_PID" "$tool" "screenshot: the program" || exit 1
PROGRAM_PID=""
echo "screenshot: wrote $output"
