#!/usr/bin/env bash
# Makes the Windows packages from a copy of the source tree, as a distributor
# or another developer would: a clone of SOURCE's repository at SOURCE's
# commit in COPY (its files as they stand in SOURCE, uncommitted changes
# included, so that a change is tested before it is committed), configured
# with the windows preset without tests, with SOURCE_DATE_EPOCH unset,
# and built up to its packages, COPY/build/windows/veltrix-*-win64.{zip,exe}.
# With VERSION, the copy's project version is VERSION: the packages of
# another version of the same program.
#   build_copy.sh SOURCE COPY [VERSION]
set -euo pipefail
source="$1"
copy="$2"
version="${3:-}"

rm -rf "$copy"
mkdir -p "$(dirname "$copy")"
git clone --quiet --shared --no-checkout "$source" "$copy"
git -C "$copy" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"
# The changed and the new files of SOURCE over the commit's, and its deleted
# files gone.
git -C "$source" ls-files -z --modified --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [[ -e "$source/$file" ]]; then
      mkdir -p "$copy/$(dirname "$file")"
      cp "$source/$file" "$copy/$file"
    else
      rm -f "$copy/$file"
    fi
  done
if [[ -n "$version" ]]; then
  sed -i "s/^project(Veltrix VERSION [0-9.]*/project(Veltrix VERSION $version/" "$copy/CMakeLists.txt"
  grep -q "^project(Veltrix VERSION $version " "$copy/CMakeLists.txt"
fi

cd "$copy"
log="$copy.log"
if ! { env -u SOURCE_DATE_EPOCH cmake --preset windows -DBUILD_TESTING=OFF &&
  env -u SOURCE_DATE_EPOCH cmake --build --preset windows -j "$(nproc)" --target package; } \
  >"$log" 2>&1; then
  echo "the copy in $copy did not build its packages:"
  tail -n 30 "$log"
  exit 1
fi
