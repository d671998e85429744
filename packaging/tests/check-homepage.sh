#!/usr/bin/env bash
# Configures the project afresh in WORK_DIR with VELTRIX_HOMEPAGE set to
# HOMEPAGE, and checks that what it would install then names it: the
# AppStream metadata's homepage and screenshot (check-texts.py), the manual
# page's SEE ALSO and the package's homepage. The package made without a
# homepage is checked by check-tree.sh.
#   check-homepage.sh SOURCE_DIR WORK_DIR HOMEPAGE [CMAKE_ARGUMENT...]
set -euo pipefail
source_dir="$1"
work="$2"
homepage="$3"
shift 3
here="$(dirname "${BASH_SOURCE[0]}")"
rm -rf "$work"
cmake -S "$source_dir" -B "$work" -DBUILD_TESTING=OFF -DVELTRIX_BENCHMARKS=OFF \
  -DVELTRIX_HOMEPAGE="$homepage" "$@" >/dev/null
generated="$work/packaging/generated"

failed=0
"$here/check-texts.py" "$generated"/*.metainfo.xml "$source_dir"/packaging/*.desktop "$homepage" ||
  failed=1
if ! grep -qxF ".UR $homepage" "$generated/veltrix.6"; then
  echo "the manual page does not name the homepage $homepage" >&2
  failed=1
fi
if ! grep -qxF "set(CPACK_PACKAGE_HOMEPAGE_URL \"$homepage\")" "$work/CPackConfig.cmake"; then
  echo "the package would not name the homepage $homepage" >&2
  failed=1
fi
rm -rf "$work"
exit "$failed"
