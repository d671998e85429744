#!/usr/bin/env bash
# Shows that check-icons.sh tells a wrong picture from a rasteriser's
# rounding: in a copy of the icons, one colour of one committed PNG is
# changed by a few percent, and check-icons.sh must then fail on that PNG.
#   check-icons-catch.sh ICONS_DIR
set -euo pipefail
icons="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# size, the colour as the script draws it, the colour planted instead
plants=(
  "256 #00ff00 #00f000"
  "32 #ffffff #f0f0f0"
  "16 #ff0000 #f00000"
)
failed=0
for plant in "${plants[@]}"; do
  read -r size colour planted <<<"$plant"
  rm -rf "$work/icons"
  cp -r "$icons" "$work/icons"
  png="hicolor/${size}x${size}/apps/org.veltrix.Veltrix.png"
  convert "$icons/$png" -fill "$planted" -opaque "$colour" "PNG32:$work/icons/$png"
  if cmp -s "$icons/$png" "$work/icons/$png"; then
    echo "planting $planted for $colour changed nothing in $png" >&2
    failed=1
  elif "$here/check-icons.sh" "$work/icons" 2>"$work/report"; then
    echo "check-icons.sh passes the $size px icon with $planted for $colour" >&2
    failed=1
  elif ! grep -qF "differs from the script's: $png" "$work/report"; then
    echo "check-icons.sh fails, but not on $png:" >&2
    cat "$work/report" >&2
    failed=1
  fi
done
exit "$failed"
