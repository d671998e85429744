#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a private Xvfb:
# installs silently (/S), finds the program, its README and its Start-menu
# shortcut "Veltrix", starts the installed exe, sees its window draw, closes
# it as a window manager does and expects status 0, uninstalls silently and
# finds the files gone. All of it in a copy of PREFIX of its own, which it
# removes at the end.
#   installer_test.sh WINE_RUN PREFIX INSTALLER.exe WINDOW_TOOL
set -euo pipefail
wine_run="$1"
template="$2"
installer="$3"
window_tool="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

if [[ ! -f "$installer" ]]; then
  echo "no installer at $installer: build the Windows packages first" \
    "(cmake --build --preset windows --target package)"
  exit 1
fi

work="$(mktemp -d)"
prefix="$(mktemp -d "$template.installer.XXXXXX")"
program_pid=""
# shellcheck source=../../tools/xvfb.sh
source "$root/tools/xvfb.sh"
cleanup() {
  if [[ -n "$program_pid" ]]; then
    kill -9 "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  stop_xvfb
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null ||
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work" "$prefix" "$prefix.lock"
}
trap cleanup EXIT
"$wine_run" --copy "$template" "$prefix"
start_xvfb "$work"

install_dir="$prefix/drive_c/Program Files/Veltrix"
# Where Wine keeps the Start menu of all users, which an installer that runs
# as administrator writes to.
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrix/Veltrix.lnk"
installed=("$install_dir/veltrix.exe" "$install_dir/README.txt" "$shortcut")

# Polls (every 0.1 s, for at most $1 seconds) until the command succeeds.
within() {
  local seconds="$1"
  shift
  local _
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
all_exist() {
  local file
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] || return 1
  done
}
none_exists() {
  local file
  for file in "${installed[@]}"; do
    [[ ! -e "$file" ]] || return 1
  done
}

"$wine_run" "$prefix" "$installer" /S
if ! all_exist; then
  echo "after the silent install these are missing:"
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] || echo "  $file"
  done
  exit 1
fi

"$wine_run" "$prefix" "$install_dir/veltrix.exe" &
program_pid=$!
"$window_tool" wait-drawn
close_program "$program_pid" "$window_tool" "the installed program" || exit 1
program_pid=""

# The uninstaller copies itself away and returns at once; the files go after.
"$wine_run" "$prefix" "$install_dir/Uninstall.exe" /S
if ! within 60 none_exists; then
  echo "60 s after the silent uninstall these are still there:"
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] && echo "  $file"
  done
  exit 1
fi
echo "installed, started, closed with status 0 and uninstalled: $installer"
