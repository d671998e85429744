#!/bin/sh
# Starts Xwayland for a headless sway of the tests (wlroots runs the program
# that WLR_XWAYLAND names) with an authority file, as a desktop does: a fresh
# cookie for the display that wlroots chose (the first argument) goes into
# the file that XAUTHORITY names, which the X clients read too. Without
# -auth, the Xwayland of Debian 13 and later refuses every client but the
# compositor's window manager.
set -eu
xauth -q -f "$XAUTHORITY" add "$1" MIT-MAGIC-COOKIE-1 "$(mcookie)"
exec Xwayland "$@" -auth "$XAUTHORITY"
