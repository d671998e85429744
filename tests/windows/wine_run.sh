#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build tree's prefix.
#   wine_run.sh PREFIX PROGRAM.exe [ARGUMENT...]   runs it; makes the prefix first if it is missing
#   wine_run.sh --new PREFIX                       makes the prefix afresh (wineboot -i)
#   wine_run.sh --copy PREFIX COPY                 makes COPY, a prefix of its own made from PREFIX
#   wine_run.sh --private PREFIX PROGRAM.exe [ARGUMENT...]
#                                                  runs it in a copy of PREFIX that is removed
#                                                  when it ends (or on SIGTERM)
#   wine_run.sh --serve PREFIX                     keeps the prefix's wineserver up until --stop
#   wine_run.sh --stop PREFIX                      ends it
# Programs of one prefix share one wineserver, and with it one desktop, one
# foreground window and one keyboard state: the end-to-end tests, which run
# side by side, each start their program in a private copy (hard links to
# the prefix's files, and copies of the registry, which Wine rewrites).
# A prefix's wineserver ends a few seconds after its last program, and a
# program that starts while it ends fails ("recvmsg: Connection reset by
# peer"): the unit tests, many short programs in one prefix, keep one server
# up for the whole run with --serve.
# ctest uses it as the Windows build's emulator, so it runs the unit tests and
# their discovery. Wine's own messages are silenced (WINEDEBUG=-all), and the
# prefix has no .NET or browser engine, which the program does not need and
# whose installers would otherwise be asked for, nor Wine's menu builder,
# which would copy the installer's Start-menu shortcuts into the desktop
# menus of the user who runs the tests and leave them there. A program that needs a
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
# What a Linux parent sees of STATUS_DLL_INIT_FAILED (0xC0000142): its low byte.
dll_init_failed=66
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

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
  # Copies that a killed test left behind.
  rm -rf "$prefix".run.* "$prefix".installer.*
  # wineboot makes the prefix; its registry reaches system.reg once the
  # server has written it out, which -w waits for.
  WINEPREFIX="$prefix" env -u DISPLAY "$wine" wineboot -i >/dev/null 2>&1 || true
  # Wine draws the windows' frames itself, as on a desktop with no window
  # manager, instead of waiting (a second at a time) for a window manager's
  # answers that never come on the tests' bare X servers.
  WINEPREFIX="$prefix" env -u DISPLAY "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" "$wineserver" -w
  if [[ ! -f "$prefix/system.reg" ]] || ! grep -q '"Managed"="N"' "$prefix/user.reg"; then
    echo "wine_run.sh: wineboot -i could not make the prefix $prefix" >&2
    return 1
  fi
}

copy_prefix() {
  local prefix="$1"
  local copy="$2"
  make_prefix "$prefix"
  exec 9>&-
  mkdir -p "$copy"
  cp -al "$prefix/." "$copy/"
  local file
  for file in system.reg user.reg userdef.reg; do
    cp --remove-destination "$prefix/$file" "$copy/$file"
  done
  rm -f "$copy"/wineserver* 2>/dev/null || true
}

if [[ "${1:-}" == "--new" ]]; then
  make_prefix "$2" fresh
  exit 0
fi
if [[ "${1:-}" == "--serve" ]]; then
  make_prefix "$2"
  exec 9>&-
  # The server goes to the background by itself. Wine's services (winedevice)
  # are started here too, by a first program with no output of ctest's to
  # inherit: started by a test, they would keep that test's output open for
  # as long as the server lives, and ctest would wait for it to close.
  WINEPREFIX="$2" "$wineserver" -p </dev/null >/dev/null 2>&1
  WINEPREFIX="$2" env -u DISPLAY "$wine" wineboot </dev/null >/dev/null 2>&1 || true
  exit 0
fi
if [[ "${1:-}" == "--stop" ]]; then
  WINEPREFIX="$2" "$wineserver" -k 2>/dev/null || true
  exit 0
fi
if [[ "${1:-}" == "--copy" ]]; then
  copy_prefix "$2" "$3"
  exit 0
fi
if [[ "${1:-}" == "--private" ]]; then
  private="$(mktemp -d "$2.run.XXXXXX")"
  copy_prefix "$2" "$private"
  shift 2
  export WINEPREFIX="$private"
  # A stop of this script stops the program too, and the copy still goes.
  program=""
  trap 'kill -TERM "$program" 2>/dev/null || true' TERM INT
  # On a loaded machine Wine's start-up now and then fails a system DLL's
  # initialisation (STATUS_DLL_INIT_FAILED, 0xC0000142, whose low byte is the
  # status 66 seen here) before any code of the program has run; the program
  # is then started once more. No program of the build ends with 66.
  for attempt in 1 2; do
    "$wine" "$@" &
    program=$!
    status=0
    while true; do
      wait "$program" && status=0 || status=$?
      kill -0 "$program" 2>/dev/null || break
    done
    ((status == dll_init_failed && attempt == 1)) || break
  done
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$private"
  exit "$status"
fi

prefix="$1"
shift
make_prefix "$prefix"
exec 9>&-
export WINEPREFIX="$prefix"
exec "$wine" "$@"
