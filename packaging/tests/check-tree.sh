#!/usr/bin/env bash
# Unpacks the package made by make-package.sh in PACKAGE_DIR and checks its
# tree as a desktop reads it: the AppStream metadata with the desktop entry it
# launches, and the entry's icon in every size of the hicolor theme.
#   check-tree.sh PACKAGE_DIR
set -euo pipefail
# shellcheck source=packaging/tests/package-file.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-file.sh"
package_file "$1"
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
exit "$missing"
