#!/usr/bin/env bash
# Makes the Debian package twice, as tools/package.sh does (the program
# preset, then cpack), from two copies of the source at its last commit, with
# the working tree's changes on top, in two folders of different names and
# with different file times, and without SOURCE_DATE_EPOCH, so that cpack
# takes the commit's time; the two packages must be the same, byte for byte.
# When they differ, diffoscope (where it is installed) or a comparison of
# their members and files says where.
#   check-reproducible.sh SOURCE_DIR WORK_DIR
# Exits with 77 (skipped) without git or when SOURCE_DIR is no git checkout.
set -euo pipefail
source_dir="$1"
work="$2"
if ! command -v git >/dev/null; then
  echo "git is missing: the commit's time cannot be read"
  exit 77
fi
if ! commit="$(git -C "$source_dir" rev-parse --verify --quiet HEAD)"; then
  echo "$source_dir is no git checkout: there is no commit to build twice"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
jobs="$(nproc)"
jobs=$((jobs > 4 ? 4 : jobs))

# copy DIR: the commit, and the working tree's changed, new and removed files.
copy() {
  local dir="$1"
  git clone --quiet --shared --no-checkout "$source_dir" "$dir"
  git -C "$dir" checkout --quiet --detach "$commit"
  {
    git -C "$source_dir" diff -z --name-only --no-renames --diff-filter=d HEAD
    git -C "$source_dir" ls-files -z --others --exclude-standard
  } | tar -C "$source_dir" --null --files-from=- -cf - | tar -C "$dir" -xf -
  git -C "$source_dir" diff -z --name-only --no-renames --diff-filter=D HEAD |
    (cd "$dir" && xargs -0 --no-run-if-empty rm -f --)
}

# package DIR: the package made in DIR, as tools/package.sh makes it.
package() {
  local dir="$1"
  (
    cd "$dir"
    unset SOURCE_DATE_EPOCH
    cmake --preset program -DVELTRIX_INSTALL_GAMESDIR=games >"$dir.log" 2>&1
    cmake --build --preset program -j "$jobs" >>"$dir.log" 2>&1
    cpack --preset deb >>"$dir.log" 2>&1
  ) || {
    echo "making the package in $dir failed:" >&2
    tail -n 30 "$dir.log" >&2
    return 1
  }
  local found=("$dir"/build/program/veltrix_*.deb)
  [[ -f "${found[0]}" ]] || { echo "no package in $dir/build/program" >&2 && return 1; }
  echo "${found[0]}"
}

# explain FIRST SECOND: where two packages differ.
explain() {
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$1" "$2" | head -n 200 || true
    return
  fi
  local first="$work/first" second="$work/second" member part
  mkdir -p "$first" "$second"
  (cd "$first" && ar x "$(realpath "$1")")
  (cd "$second" && ar x "$(realpath "$2")")
  for member in $(ar t "$1"); do
    cmp -s "$first/$member" "$second/$member" && continue
    echo "the member $member differs"
    if [[ "$member" == *.tar.* ]]; then
      # The entries' times, owners and sizes, then the files whose content
      # differs.
      diff <(tar -tvf "$first/$member" --full-time) <(tar -tvf "$second/$member" --full-time) |
        head -n 40 || true
      part="${member%%.*}"
      mkdir -p "$first/$part" "$second/$part"
      tar -C "$first/$part" -xf "$first/$member"
      tar -C "$second/$part" -xf "$second/$member"
      diff -rq "$first/$part" "$second/$part" || true
    fi
  done
  if [[ -f "$first/data/usr/games/veltrix" ]]; then
    readelf --notes "$first/data/usr/games/veltrix" "$second/data/usr/games/veltrix" |
      grep -E 'File:|Build ID' || true
  fi
}

first_dir="$work/a"
second_dir="$work/second-copy-of-the-source"
copy "$first_dir"
first="$(package "$first_dir")"
copy "$second_dir"
# Files of another age: the package must take no time from them.
find "$second_dir" -path "$second_dir/.git" -prune -o -exec touch --no-dereference --date=@1000000000 {} +
second="$(package "$second_dir")"

if cmp -s "$first" "$second"; then
  echo "the package made in two folders at two times is the same: $(sha256sum <"$first" | cut -c1-16)"
  rm -rf "$work"
  exit 0
fi
echo "the packages made from $commit in $first_dir and $second_dir differ:" >&2
explain "$first" "$second" >&2
exit 1
