#!/usr/bin/env bash
# The Windows packages are reproducible: two copies of the source tree, in
# two folders of different depths and names, built one after the other
# (so at two times, seconds apart at least) with SOURCE_DATE_EPOCH unset,
# make the same zip and the same installer, byte for byte. On a difference
# it shows diffoscope's report where diffoscope is installed, else the
# members that differ and their first differing bytes.
#   reproducible_test.sh SOURCE WORK VERSION
set -euo pipefail
source="$1"
work="$2"
version="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$work"
first="$work/one/veltrix"
second="$work/second-copy/of/the/source"
"$here/build_copy.sh" "$source" "$first"
# A zip's times count in 2 s steps.
sleep 2
"$here/build_copy.sh" "$source" "$second"

# Says where two zips differ: the members that only one has, and those
# whose contents differ.
zip_differences() {
  mkdir -p "$work/a" "$work/b"
  unzip -q -o "$1" -d "$work/a"
  unzip -q -o "$2" -d "$work/b"
  diff -r "$work/a" "$work/b" || true
  unzip -Z -T "$1" | tail -n +2 >"$work/a.list"
  unzip -Z -T "$2" | tail -n +2 >"$work/b.list"
  diff "$work/a.list" "$work/b.list" || true
}

failed=0
for package in "veltrix-$version-win64.zip" "veltrix-$version-win64.exe"; do
  a="$first/build/windows/$package"
  b="$second/build/windows/$package"
  if cmp -s "$a" "$b"; then
    echo "$package: the same from both copies ($(wc -c <"$a") bytes)"
    continue
  fi
  failed=1
  echo "$package differs between the copies in $first and $second:"
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 200 || true
  else
    echo "($(cmp -l "$a" "$b" | wc -l) bytes differ; diffoscope, not installed here, would say where)"
    cmp -l "$a" "$b" | head -n 10 || true
    [[ "$package" == *.zip ]] && zip_differences "$a" "$b"
  fi
done
if ((failed == 0)); then
  rm -rf "$work"
fi
exit "$failed"
