#!/usr/bin/env bash
# Re-makes the icons with their script in a temporary folder and compares
# them with the committed ones: the same SVG, and PNGs of the same size in
# which at most one pixel in a thousand (at least one) differs by more than
# 2 % in a channel, a rounding of the rasteriser (librsvg 2.60 draws a pixel
# or two 6/255 off where 2.54 does not); a changed colour changes far more.
# The sizes drawn pixel for pixel must also keep their outline on white and
# on black (check-icon-outline.py).
#   check-icons.sh ICONS_DIR
set -euo pipefail
icons="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$icons/make-icons.py" "$work" >/dev/null
stale=0
while IFS= read -r made; do
  relative="${made#"$work"/}"
  committed="$icons/$relative"
  if [[ ! -f "$committed" ]]; then
    echo "not committed: $relative" >&2
    stale=1
  elif [[ "$made" == *.svg ]]; then
    cmp -s "$made" "$committed" || { echo "differs from the script's: $relative" >&2; stale=1; }
  else
    # compare prints the count of differing pixels on stderr ("12", or
    # "12 (0.000183)" from ImageMagick 7.1.2 on); images of different sizes
    # give an error instead, which is no number.
    report="$(compare -metric AE -fuzz 2% "$made" "$committed" null: 2>&1)" || true
    pixels="$(identify -format '%[fx:w*h]' "$made")"
    if ! awk -v report="$report" -v pixels="$pixels" 'BEGIN {
      split(report, word, " ")
      if (word[1] !~ /^[0-9.]+(e[+-]?[0-9]+)?$/) exit 1
      allowed = int((pixels + 999) / 1000)
      exit !(word[1] + 0 <= allowed)
    }'; then
      echo "differs from the script's: $relative ($report)" >&2
      stale=1
    fi
  fi
done < <(find "$work" -type f | sort)
if ((stale)); then
  echo "run packaging/icons/make-icons.py and commit the icons" >&2
  exit 1
fi
"$here/check-icon-outline.py" "$icons"/hicolor/{16x16,24x24}/apps/*.png
