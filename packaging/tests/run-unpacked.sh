#!/usr/bin/env bash
# Unpacks the package made by make-package.sh in PACKAGE_DIR into a temporary
# folder, as dpkg would lay it out, starts the unpacked program on a private
# X server, waits for its window to draw, closes it as a window manager does
# and expects the program to end by itself with status 0.
#   run-unpacked.sh PACKAGE_DIR PROGRAM WINDOW_TOOL SOURCE_DIR
# PROGRAM is the program's path in the package (usr/games/veltrix).
set -euo pipefail
package_dir="$1"
program_path="$2"
tool="$3"
source_dir="$4"
# shellcheck source=packaging/tests/package-file.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-file.sh"
# shellcheck source=tools/xvfb.sh
source "$source_dir/tools/xvfb.sh"
package_file "$package_dir"

make_work veltrix_unpacked

dpkg-deb -x "$DEB" "$WORK/root"
program="$WORK/root/$program_path"
if [[ ! -x "$program" ]]; then
  echo "the package has no program at /$program_path" >&2
  exit 1
fi

# -noreset keeps the server's state between the tool's connections.
start_xvfb "$WORK" -noreset
"$program" &
PROGRAM_PID=$!
"$tool" wait-drawn
close_program "$PROGRAM_PID" "$tool" "the unpacked program" || exit 1
PROGRAM_PID=""
echo "the unpacked program showed its window and closed with status 0"
