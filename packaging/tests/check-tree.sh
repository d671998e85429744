#!/usr/bin/env bash
# Unpacks the package made by make-package.sh in PACKAGE_DIR and checks its
# tree as a desktop reads it: the AppStream metadata with the desktop entry it
# launches (validate-metainfo.py), their texts in each language
# (check-texts.py), the entry's icon in every size of the hicolor theme, and
# the manual page's summary as whatis and apropos show it; the program,
# stripped of the compiler's notes, and the documentation, the copyright and
# the changelog alone; and the package's fields: its homepage (HOMEPAGE, none
# when empty), its maintainer's address, zenity only suggested, and a
# dependency on the package of every library that the program links.
#   check-tree.sh PACKAGE_DIR HOMEPAGE PROGRAM LIBRARY_ARCHITECTURE [SYSROOT]
# PROGRAM is the program's path in the package (usr/games/veltrix); SYSROOT
# is the system root of a cross build.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=packaging/tests/package-file.sh
source "$here/package-file.sh"
package_file "$1"
homepage="$2"
program_path="$3"
triplet="$4"
sysroot="${5:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$DEB" "$work"

missing=0
"$here/validate-metainfo.py" "$work" "$homepage" || missing=1

entries=("$work"/usr/share/applications/*.desktop)
if [[ ${#entries[@]} -ne 1 || ! -f "${entries[0]}" ]]; then
  echo "expected one desktop entry in /usr/share/applications" >&2
  exit 1
fi
icon="$(sed -n 's/^Icon=//p' "${entries[0]}")"
for file in {16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/"$icon".png scalable/apps/"$icon".svg; do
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
# zenity (SDL's error box on Wayland) brings a web engine: suggested only.
if [[ -n "$(field Recommends)" || "$(field Suggests)" != zenity ]]; then
  echo "the package recommends \"$(field Recommends)\" and suggests \"$(field Suggests)\";" \
    "it should suggest zenity alone" >&2
  missing=1
fi

program="$work/$program_path"
if readelf --section-headers --wide "$program" | grep -qE ' \.comment +'; then
  echo "the program keeps its .comment section" >&2
  missing=1
fi
documents="$(cd "$work/usr/share/doc/veltrix" && find . -type f | sort | tr '\n' ' ')"
if [[ "$documents" != "./changelog.gz ./copyright " ]]; then
  echo "/usr/share/doc/veltrix holds $documents, not the changelog and the copyright alone" >&2
  missing=1
fi

# Each library that the program links, by the package that holds it, must
# be among the alternatives of Depends. A native build's libraries are
# looked up in dpkg's database; a cross build's system root has none (its
# packages are only unpacked), but it keeps their shlibs and symbols files,
# which name the package of each library (tools/sysroot.sh).
depends_field="$(field Depends)"
depends=" $(sed -e 's/([^)]*)//g' -e 's/:any//g' <<<"$depends_field" | tr ',|' '  ' | tr -s ' ') "
owner_of() {
  local library="$1"
  if [[ -z "$sysroot" ]]; then
    dpkg-query --search "*/$triplet/$library" 2>/dev/null |
      sed -n "s|^\([^:,]*\)[^ ]* /\(usr/\)\{0,1\}lib/$triplet/$library\$|\1|p"
    return
  fi
  local name="${library%%.so*}" version="${library##*.so.}"
  awk -v library="$library" '$1 == library { print $2; exit }' "$sysroot/DEBIAN/symbols"
  awk -v name="$name" -v version="$version" '$1 == name && $2 == version { print $3; exit }' \
    "$sysroot/DEBIAN/shlibs"
}
while read -r library; do
  owner="$(owner_of "$library")" || true
  owner="${owner%%$'\n'*}"
  if [[ -z "$owner" ]]; then
    echo "no package is known to hold $library, which the program links" >&2
    missing=1
  elif [[ "$depends" != *" $owner "* ]]; then
    echo "the package does not depend on $owner, which holds $library (Depends: $depends_field)" >&2
    missing=1
  fi
done < <(readelf --dynamic "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
exit "$missing"
