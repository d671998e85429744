#!/usr/bin/env bash
# Re-makes the icons with their script in a temporary folder and compares
# them with the committed ones: the same SVG, and PNGs and the installer's
# bitmaps alike but for a rasteriser's rounding (compare-icon.py), the
# bitmaps in the format that the installer reads. The window's icon, which the
# program compiles in, must carry the sizes that the script writes, each the
# committed PNG exactly (check-window-icon.py). The sizes drawn pixel for
# pixel must also keep their outline on white and on black
# (check-icon-outline.py).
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
  elif [[ "$made" == *.inc ]]; then
    "$here/check-window-icon.py" "$made" "$committed" "$icons" >&2 || stale=1
  else
    difference="$("$here/compare-icon.py" "$made" "$committed")" ||
      { echo "differs from the script's: $relative ($difference)" >&2; stale=1; }
    # The installer's pictures as Modern UI loads them: 24-bit, uncompressed.
    if [[ "$made" == *.bmp ]] && ! file "$committed" | grep -q 'Windows 3.x format, [0-9]* x [0-9]* x 24,'; then
      echo "not a 24-bit uncompressed BMP: $relative ($(file -b "$committed"))" >&2
      stale=1
    fi
  fi
done < <(find "$work" -type f | sort)
if ((stale)); then
  echo "run packaging/icons/make-icons.py and commit the icons" >&2
  exit 1
fi
"$here/check-icon-outline.py" "$icons"/hicolor/{16x16,24x24}/apps/*.png
