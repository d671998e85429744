#!/usr/bin/env bash
# Unpacks the package made by make-package.sh in PACKAGE_DIR and checks its
# tree as a desktop reads it: the AppStream metadata with the desktop entry it
# launches, their texts in each language (check-texts.py), the entry's icon in
# every size of the hicolor theme, and the manual page's summary as whatis
# and apropos show it; and the package's fields: its homepage (HOMEPAGE, none
# when empty), its maintainer's address and what it recommends.
#   check-tree.sh PACKAGE_DIR HOMEPAGE
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=packaging/tests/package-file.sh
source "$here/package-file.sh"
package_file "$1"
homepage="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$DEB" "$work"

appstreamcli validate-tree --no-net --strict --explain "$work"

entries=("$work"/usr/share/applications/*.desktop)
if [[ ${#entries[@]} -ne 1 || ! -f "${entries[0]}" ]]; then
  echo "expected one desktop entry in /usr/share/applications" >&2
  exit 1
fi
icon="$(sed -n 's/^Icon=//p' "${entries[0]}")"
missing=0
for file in {16x16,32x32,48x48,64x64,128x128,256x256}/apps/"$icon".png scalable/apps/"$icon".svg; do
  if [[ ! -f "$work/usr/share/icons/hicolor/$file" ]]; then
    echo "the entry's icon \"$icon\" is missing: /usr/share/icons/hicolor/$file" >&2
    missing=1
  fi
done

"$here/check-texts.py" "$work"/usr/share/metainfo/*.metainfo.xml "${entries[0]}" "$homepage" || missing=1

# lexgrog reads the NAME line as man-db's index does; a character it cannot
# spell comes out dropped.
summary="$(lexgrog "$work"/usr/share/man/man6/veltrix.6.gz)"
wanted='"veltrix - a 3x3x3 cube puzzle"'
if [[ "$summary" != *": $wanted" ]]; then
  echo "the manual page's summary is not $wanted: $summary" >&2
  missing=1
fi

field() {
  dpkg-deb --field "$DEB" "$1"
}
if [[ "$(field Homepage)" != "$homepage" ]]; then
  echo "the package's homepage is \"$(field Homepage)\", not \"$homepage\"" >&2
  missing=1
fi
if [[ "$(field Maintainer)" != *@example.org\> ]]; then
  echo "the maintainer's address is not at the reserved example.org: $(field Maintainer)" >&2
  missing=1
fi
if [[ "$(field Recommends)" != zenity ]]; then
  echo "the package recommends \"$(field Recommends)\", not zenity (SDL's error boxes on Wayland)" >&2
  missing=1
fi
exit "$missing"
