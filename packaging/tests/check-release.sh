#!/usr/bin/env bash
# Makes the release twice with tools/release.sh, as a maintainer would, from
# two clean copies of the source: its commit, with the working tree's changes
# committed on top in the first (so that a change is tested before it is
# committed), and a clone of the first in a deeper folder of another name.
# Each release is built in a work folder of its own, at its own time, into
# an output folder of its own. The two release folders must hold the same
# files, byte for byte; each exactly its packages (the .deb of every
# architecture, the Windows zip and installer) and a SHA256SUMS that names them
# all and that `sha256sum -c` accepts. A copy with a new file, and one with
# a changed file, must be refused before anything is built, the file named
# and no folder made; so must a work folder that the script did not make.
# The copies share the source's system roots of the cross builds
# (build/sysroot-*) and its Debian roots of other releases (build/root-*),
# which must be made already.
#   check-release.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

first="$work/a"
git clone --quiet --shared --no-checkout "$source_dir" "$first"
git -C "$first" checkout --quiet --detach "$(git -C "$source_dir" rev-parse HEAD)"
{
  git -C "$source_dir" diff -z --name-only --no-renames --diff-filter=d HEAD
  git -C "$source_dir" ls-files -z --others --exclude-standard
} | tar -C "$source_dir" --null --files-from=- -cf - | tar -C "$first" -xf -
git -C "$source_dir" diff -z --name-only --no-renames --diff-filter=D HEAD |
  (cd "$first" && xargs -0 --no-run-if-empty git rm --quiet --)
git -C "$first" add --all
if ! git -C "$first" diff --cached --quiet; then
  git -C "$first" -c user.name=Veltrix -c user.email=veltrix@localhost \
    commit --quiet --no-verify -m "The working tree's changes, for the release test"
fi
second="$work/second-copy/of-the/source"
mkdir -p "$(dirname "$second")"
git -c advice.detachedHead=false clone --quiet --shared "$first" "$second"

# The cross builds' system roots and the Debian roots of other releases are
# the source's. A Debian root is named by a link; a system root is linked
# file by file, since a build in a Debian root sees the copy alone and not
# the source that a link would lead to.
for copy in "$first" "$second"; do
  mkdir -p "$copy/build"
  for root in "$source_dir"/build/root-*; do
    [[ -d "$root" ]] && ln -sfn "$root" "$copy/build/$(basename "$root")"
  done
  for root in "$source_dir"/build/sysroot-*; do
    [[ -d "$root" ]] && cp -al "$root" "$copy/build/$(basename "$root")"
  done
done

failed=0
# release COPY WORK OUTPUT: the release made in COPY; its folder's path.
release() {
  local copy="$1" output="$3"
  if ! "$copy/tools/release.sh" --work "$2" "$output" >"$output.log" 2>&1; then
    echo "tools/release.sh failed in $copy:" >&2
    tail -n 30 "$output.log" >&2
    return 1
  fi
  local folders=("$output"/veltrix-*)
  if ((${#folders[@]} != 1)) || [[ ! -d "${folders[0]}" ]]; then
    echo "tools/release.sh left in $output: $(ls -A "$output")" >&2
    return 1
  fi
  echo "${folders[0]}"
}

# Exactly the packages and their sums: every file but SHA256SUMS named in
# it with its sum, each a package (a .deb, the zip, the installer), the
# amd64 .deb, the zip and the installer among them.
check_folder() {
  local folder="$1" version file
  version="${folder##*/veltrix-}"
  (cd "$folder" && sha256sum --quiet --strict -c SHA256SUMS) || {
    echo "$folder: its files do not match SHA256SUMS" >&2
    return 1
  }
  local listed present
  listed="$(cut -c 67- "$folder/SHA256SUMS" | sort)"
  present="$(cd "$folder" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort)"
  if [[ "$listed" != "$present" ]]; then
    echo "$folder holds other files than SHA256SUMS names:" >&2
    ls -la "$folder" >&2
    return 1
  fi
  local needed=("veltrix_${version}_amd64.deb" "veltrix-$version-win64.zip"
    "veltrix-$version-win64.exe") arch
  for arch in $("$source_dir/tools/sysroot.sh" --list | cut -d ' ' -f 1); do
    needed+=("veltrix_${version}_$arch.deb")
  done
  for file in "${needed[@]}"; do
    grep -qxF "$file" <<<"$listed" || {
      echo "$folder has no $file" >&2
      return 1
    }
  done
  local v="${version//./\\.}"
  while IFS= read -r file; do
    if [[ ! "$file" =~ ^veltrix_${v}_[a-z0-9]+\.deb$|^veltrix-$v-win64\.(zip|exe)$ ]]; then
      echo "$folder holds $file, which is no package of a release" >&2
      return 1
    fi
  done <<<"$listed"
}

one="$(release "$first" "$first/build/a-work" "$work/a-out")"
check_folder "$one" || failed=1
two="$(release "$second" "$second/build/work/of/the/release" "$work/b-out")"
check_folder "$two" || failed=1
if ! diff -r "$one" "$two" >&2; then
  echo "the releases made in $first and $second differ" >&2
  failed=1
fi

# A file that git sees, new or changed, is refused: each made so in the
# second copy, clean before each.
for dirty in "new notes.txt" "changed README.md"; do
  read -r how file <<<"$dirty"
  git -C "$second" reset --quiet --hard
  git -C "$second" clean --quiet --force
  echo "# a line of the user's" >>"$second/$file"
  out="$work/refused-$how"
  if "$second/tools/release.sh" --work "$out-work" "$out" >"$out.log" 2>&1; then
    echo "tools/release.sh made a release from a tree with $file $how" >&2
    failed=1
  elif ! grep -qF "$file" "$out.log" || [[ -e "$out" || -e "$out-work" ]]; then
    echo "tools/release.sh refused a tree with $file $how, but did not name it, or made a" \
      "folder:" >&2
    cat "$out.log" >&2
    failed=1
  fi
done

# A work folder named by mistake, one that the script did not make, is
# refused and kept as it is.
git -C "$second" reset --quiet --hard
git -C "$second" clean --quiet --force
mkdir -p "$work/not-a-work-folder"
echo "a file of the user's" >"$work/not-a-work-folder/keep.txt"
if "$second/tools/release.sh" --work "$work/not-a-work-folder" "$work/refused-out" \
  >"$work/refused-work.log" 2>&1 || [[ ! -f "$work/not-a-work-folder/keep.txt" ]]; then
  echo "tools/release.sh took a work folder that it did not make:" >&2
  cat "$work/refused-work.log" >&2
  failed=1
fi

if ((failed == 0)); then
  echo "the release made twice is the same: $(tr '\n' ' ' <"$one/SHA256SUMS" | cut -c 1-16)…," \
    "$(wc -l <"$one/SHA256SUMS") packages"
  rm -rf "$work"
fi
exit "$failed"
