#!/usr/bin/env bash
# Shows that check-icons.sh tells a wrong picture from a rasteriser's
# rounding: in a copy of the icons, one colour of one committed PNG is
# changed by a few percent, and check-icons.sh must then fail on that PNG.
# So must a colour of the installer's welcome picture changed, and that
# picture saved with a palette. It must also hold the window's icon to the
# PNGs exactly: a PNG's colour changed by one level, within a rasteriser's
# rounding, and one pixel of the window's icon changed, must each fail on the
# window's icon.
#   check-icons-catch.sh ICONS_DIR
set -euo pipefail
icons="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

window_icon="window_icon_images.inc"
# Fails unless check-icons.sh fails on the planted copy, its report holding
# the line that EXPECTED begins.
#   expect_failure WHAT EXPECTED
failed=0
expect_failure() {
  if "$here/check-icons.sh" "$work/icons" 2>"$work/report"; then
    echo "check-icons.sh passes $1" >&2
    failed=1
  elif ! grep -qF "$2" "$work/report"; then
    echo "check-icons.sh fails on $1, but not with \"$2\":" >&2
    cat "$work/report" >&2
    failed=1
  fi
}

# size, the colour as the script draws it, the colour planted instead, the
# file that check-icons.sh must name (the PNG when empty)
plants=(
  "256 #00ff00 #00f000"
  "32 #ffffff #f0f0f0"
  "16 #ff0000 #f00000"
  "48 #ff0000 #fe0000 $window_icon"
)
for plant in "${plants[@]}"; do
  read -r size colour planted named <<<"$plant"
  rm -rf "$work/icons"
  cp -r "$icons" "$work/icons"
  png="hicolor/${size}x${size}/apps/org.veltrix.Veltrix.png"
  convert "$icons/$png" -fill "$planted" -opaque "$colour" "PNG32:$work/icons/$png"
  if cmp -s "$icons/$png" "$work/icons/$png"; then
    echo "planting $planted for $colour changed nothing in $png" >&2
    failed=1
  elif [[ -n "$named" ]]; then
    expect_failure "the $size px icon with $planted for $colour" "$named: its $size px image differs"
  else
    expect_failure "the $size px icon with $planted for $colour" "differs from the script's: $png"
  fi
done

# The installer's welcome picture with its red a little darker, and saved
# with a palette, as an image editor may: both must fail.
rm -rf "$work/icons"
cp -r "$icons" "$work/icons"
bmp="installer/welcome.bmp"
convert "$icons/$bmp" -fill "#f00000" -opaque "#ff0000" -type TrueColor "BMP3:$work/icons/$bmp"
expect_failure "the welcome picture with #f00000 for #ff0000" "differs from the script's: $bmp"
convert "$icons/$bmp" -type Palette "BMP3:$work/icons/$bmp"
expect_failure "the welcome picture with a palette" "not a 24-bit uncompressed BMP: $bmp"

# One green pixel of the window's icon made a little darker.
rm -rf "$work/icons"
cp -r "$icons" "$work/icons"
sed -i '0,/0xFF00FF00/s//0xFF00FE00/' "$work/icons/$window_icon"
if cmp -s "$icons/$window_icon" "$work/icons/$window_icon"; then
  echo "planting a darker green changed nothing in $window_icon" >&2
  failed=1
else
  expect_failure "a window's icon with one pixel changed" "$window_icon: its"
fi
exit "$failed"
