# shellcheck shell=bash
# A private X server for the scripts that need one: source this file, then
#   make_work NAME
# makes WORK, the script's private directory NAME.XXXXXX in TMPDIR (or
# /tmp), and sets the script's EXIT trap: it ends the program
# PROGRAM_PID (once the script has set it; stop_program below), the X server
# (stop_xvfb) and removes WORK.
#   start_xvfb WORKDIR [XVFB_ARGUMENTS...]
# starts Xvfb with one 1024x768x24 screen on the first free display, reachable
# only through its local socket, waits until it accepts clients and exports
# DISPLAY. XVFB_PID is its process; stop_xvfb ends it and waits for it
# (make_work's EXIT trap calls it). On failure it says why on stderr, with
# the server's log, and returns 1.
#   close_program PID WINDOW_TOOL WHAT [HOW [ARGUMENTS...]]
# asks the program's window to close as a window manager does (or with the
# window tool's command HOW) and reaps the program; see below.
#   stop_program PID
# ends a program that still runs (for a script's EXIT trap; nothing for an
# empty PID).

XVFB_PID=""
WORK=""
PROGRAM_PID=""

make_work() {
  WORK="$(mktemp -d -t "$1.XXXXXX")"
  trap end_work EXIT
}

end_work() {
  stop_program "$PROGRAM_PID"
  stop_xvfb
  rm -rf "$WORK"
}

start_xvfb() {
  local work="$1"
  shift
  # The server writes the display's number, with a newline, once it accepts
  # connections.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" \
    3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local _
  for _ in $(seq 200); do
    [[ "$(wc -l <"$work/xvfb.display")" -ge 1 ]] && break
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb ended before it took a display:" >&2
      cat "$work/xvfb.log" >&2
      XVFB_PID=""
      return 1
    fi
    sleep 0.05
  done
  if [[ "$(wc -l <"$work/xvfb.display")" -lt 1 ]]; then
    echo "Xvfb took no display within 10 s" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$work/xvfb.display")"
  export DISPLAY
  # The desktop session's choices of video driver must not steer SDL away
  # from this server.
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Asks the window of the program PID to close (WM_DELETE_WINDOW, through the
# end-to-end tests' window tool; HOW names another command of the tool, such
# as alt-f4, with the tool's further ARGUMENTS, such as a window's title),
# then waits for the program to end: 10 s at most, generous beside
# the few frames a close takes, for a loaded machine. Returns 0 once it has
# ended with status 0; otherwise says why on stderr, naming it WHAT, and
# returns 1.
close_program() {
  local pid="$1" tool="$2" what="$3" how="${4:-close}"
  shift $(($# < 4 ? $# : 4))
  if ! "$tool" "$how" "$@"; then
    echo "$what: the window tool could not $how its window" >&2
    return 1
  fi
  local _
  for _ in $(seq 500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$what did not end within 10 s of the close request" >&2
    return 1
  fi
  local status=0
  wait "$pid" || status=$?
  if ((status != 0)); then
    echo "$what ended with status $status" >&2
    return 1
  fi
}

stop_program() {
  if [[ -n "$1" ]]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

stop_xvfb() {
  if [[ -n "$XVFB_PID" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
