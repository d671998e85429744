#!/usr/bin/env bash
# Checks the resources of a Windows exe as wrestool (icoutils) lists them:
# one icon group of 16, 24, 32, 48, 64 and 256 pixels, the 256 pixel image
# PNG-compressed and the others 32-bit bitmaps; a VERSIONINFO whose file and
# product versions, fixed and in text, are VERSION, with FileDescription and
# ProductName "Veltrix"; and, with --manifest, the program's application
# manifest: Windows 7 to 11, asInvoker, common controls 6, no DPI awareness.
#   check_resources.sh PROGRAM.exe VERSION [--manifest]
set -euo pipefail
program="$1"
version="$2"
manifest="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$program: $*"
  failed=1
}

# The lines of the listing are "--type=T --name=N --language=L [...]".
name_of() {
  [[ "$1" =~ --name=([^ ]*) ]] && echo "${BASH_REMATCH[1]}"
}
listing="$(wrestool -l "$program")"
mapfile -t groups < <(grep -- '^--type=14 ' <<<"$listing" || true)
if ((${#groups[@]} != 1)); then
  fail "has ${#groups[@]} icon groups, not one"
else
  name="$(name_of "${groups[0]}")"
  wrestool -x --type=14 --name="$name" --output="$work/group.ico" "$program"
  sizes="$(icotool -l "$work/group.ico" | sed 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/' |
    sort -n | tr '\n' ' ')"
  [[ "$sizes" == "16x16 24x24 32x32 48x48 64x64 256x256 " ]] || fail "icon sizes are $sizes"
fi
# Each image of the icon, by what it is: file(1) tells a PNG from a bitmap.
images=""
while read -r image; do
  name="$(name_of "$image")"
  images+="$(wrestool -x --raw --type=3 --name="$name" "$program" | file -b - |
    sed -e 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/png \1/' \
      -e 's/^Device independent bitmap graphic, \([0-9]*\) x [0-9]* x 32,.*/bitmap \1/');"
done < <(grep -- '^--type=3 ' <<<"$listing" || true)
expected="bitmap 16;bitmap 24;bitmap 32;bitmap 48;bitmap 64;png 256;"
sorted="$(tr ';' '\n' <<<"$images" | sort -k2n | grep . | tr '\n' ';' || true)"
[[ "$sorted" == "$expected" ]] || fail "icon images are '$sorted', not '$expected'"

# VERSIONINFO: the fixed part (VS_FIXEDFILEINFO, after its signature
# 0xFEEF04BD) holds the file version and then the product version as
# major.minor and patch.build in little-endian 16-bit halves, minor first.
wrestool -x --raw --type=16 "$program" >"$work/version" || true
if [[ ! -s "$work/version" ]]; then
  fail "has no VERSIONINFO"
else
  signature="$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$work/version" | head -1 | cut -d: -f1)"
  IFS='.' read -r major minor patch <<<"$version"
  quad="$major.$minor.$patch.0"
  if [[ -z "$signature" ]]; then
    fail "VERSIONINFO has no fixed part"
  else
    read -r -a halves < <(od -An -tu2 -j $((signature + 8)) -N16 "$work/version")
    file_version="${halves[1]}.${halves[0]}.${halves[3]}.${halves[2]}"
    product_version="${halves[5]}.${halves[4]}.${halves[7]}.${halves[6]}"
    [[ "$file_version" == "$quad" ]] || fail "fixed file version $file_version, not $quad"
    [[ "$product_version" == "$quad" ]] || fail "fixed product version $product_version, not $quad"
  fi
  # The texts are UTF-16: each key is followed by its value.
  mapfile -t texts < <(strings -el "$work/version")
  value_of() {
    local i
    for i in "${!texts[@]}"; do
      if [[ "${texts[i]}" == "$1" ]]; then
        echo "${texts[i + 1]:-}"
        return 0
      fi
    done
  }
  # The installer's FileVersion may carry the fourth number too.
  for key in FileVersion ProductVersion; do
    value="$(value_of "$key")"
    [[ "$value" == "$version" || "$value" == "$quad" ]] || fail "$key is '$value', not $version"
  done
  for key in FileDescription ProductName; do
    value="$(value_of "$key")"
    [[ "$value" == Veltrix* ]] || fail "$key is '$value', not Veltrix"
  done
  [[ "$(value_of LegalCopyright)" == "Copyright "* ]] || fail "has no LegalCopyright"
fi

if [[ "$manifest" == --manifest ]]; then
  wrestool -x --raw --type=24 --name=1 "$program" >"$work/manifest" || true
  if [[ ! -s "$work/manifest" ]]; then
    fail "has no application manifest"
  else
    # Comments say why; only the elements count.
    elements="$(sed -e ':a' -e 's/<!--.*-->//g' -e '/<!--/{N;ba' -e '}' "$work/manifest")"
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
      1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
      grep -q "<supportedOS Id=\"{$os}\"/>" <<<"$elements" || fail "manifest lacks supportedOS $os"
    done
    grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$elements" ||
      fail "manifest does not run as invoker"
    grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$elements" ||
      fail "manifest does not ask for common controls 6"
    if grep -qi 'dpiAware' <<<"$elements"; then
      fail "manifest declares DPI awareness"
    fi
  fi
fi
((failed)) || echo "$program: icon, version $version and resources as expected"
exit "$failed"
