#!/usr/bin/env bash
# The window of veltrix.exe under Wine, on a private Xvfb, carries the
# program's icon: Wine puts the window's big and small icons (32 and 16
# pixels, Wine's SM_CXICON and SM_CXSMICON) on the X window's _NET_WM_ICON,
# and each must equal the committed PNG of its size. Without the program's
# own icon the window carries Wine's default, one 32 pixel image.
#   window_icon_test.sh WINE_RUN PREFIX PROGRAM.exe ICONS_DIR
set -euo pipefail
wine_run="$1"
prefix="$2"
program="$3"
icons="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
title="Veltrix ou cube hongrois"

work="$(mktemp -d)"
program_pid=""
# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
cleanup() {
  # wine_run.sh --private ends the program and removes its prefix on TERM.
  stop_program "$program_pid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"

"$wine_run" --private "$prefix" "$program" &
program_pid=$!

# The icon is given before the window is first shown; the check is repeated
# until it passes or 60 s have gone, for a loaded machine.
deadline=$((SECONDS + 60))
while true; do
  if xprop -name "$title" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON \
    >"$work/icon" 2>&1 &&
    "$root/tests/windows/window_icon.py" "$work/icon" "$icons" 16 32 >"$work/check" 2>&1; then
    cat "$work/check"
    exit 0
  fi
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "the program ended before its window carried its icon"
    cat "$work/check" 2>/dev/null || head -c 500 "$work/icon"
    exit 1
  fi
  if ((SECONDS > deadline)); then
    echo "60 s after the start the window does not carry the program's icon:"
    cat "$work/check" 2>/dev/null || head -c 500 "$work/icon"
    exit 1
  fi
  sleep 0.2
done
