#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build tree's prefix.
#   wine_run.sh PREFIX PROGRAM.exe [ARGUMENT...]   runs it; makes the prefix first if it is missing
#   wine_run.sh --new PREFIX                       makes the prefix afresh (wineboot -i)
# ctest uses it as the Windows build's emulator, so it runs the unit tests and
# their discovery. Wine's own messages are silenced (WINEDEBUG=-all), and the
# prefix has no .NET or browser engine, which the program does not need and
# whose installers would otherwise be asked for. A program that needs a
# display gets DISPLAY from the caller; one that needs none should be started
# without it, so that no window of Wine's shows on a desktop.
set -euo pipefail

# The first of the candidates that exists (Debian's wine64 package keeps its
# programs in /usr/lib/wine; the wine package adds the wrappers in PATH).
first_program() {
  local candidate
  for candidate in "$@"; do
    if command -v "$candidate" >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
  done
  echo "wine_run.sh: none of $* found; tools/install-deps.sh --tests installs wine64" >&2
  return 1
}

wine="$(first_program wine64 /usr/lib/wine/wine64 wine)"
wineserver="$(first_program wineserver /usr/lib/wine/wineserver)"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

make_prefix() {
  local prefix="$1"
  mkdir -p "$(dirname "$prefix")"
  # Several tests may find the prefix missing at once: one makes it.
  exec 9>"$prefix.lock"
  flock 9
  if [[ -f "$prefix/system.reg" && "${2:-}" != fresh ]]; then
    return 0
  fi
  if [[ -d "$prefix" ]]; then
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  # wineboot makes the prefix; its registry reaches system.reg once the
  # server has written it out, which -w waits for.
  WINEPREFIX="$prefix" env -u DISPLAY "$wine" wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" "$wineserver" -w
  if [[ ! -f "$prefix/system.reg" ]]; then
    echo "wine_run.sh: wineboot -i could not make the prefix $prefix" >&2
    return 1
  fi
}

if [[ "${1:-}" == "--new" ]]; then
  make_prefix "$2" fresh
  exit 0
fi

prefix="$1"
shift
make_prefix "$prefix"
exec 9>&-
export WINEPREFIX="$prefix"
exec "$wine" "$@"
