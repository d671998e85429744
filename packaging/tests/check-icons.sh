#!/usr/bin/env bash
# Re-makes the icons with their script in a temporary folder and compares
# them with the committed ones: the same SVG, and PNGs of the same size that
# differ in no pixel by more than a rounding of the rasteriser.
#   check-icons.sh ICONS_DIR
set -euo pipefail
icons="$1"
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
    # compare prints the count of differing pixels on stderr; a size
    # mismatch is an error of its own.
    differing="$(compare -metric AE -fuzz 2% "$made" "$committed" null: 2>&1)" || true
    [[ "$differing" == 0 ]] || { echo "differs from the script's: $relative ($differing)" >&2; stale=1; }
  fi
done < <(find "$work" -type f | sort)
if ((stale)); then
  echo "run packaging/icons/make-icons.py and commit the icons" >&2
  exit 1
fi
