#!/usr/bin/env python3
"""Checks the committed window icon, the C++ data that the program compiles
in, against the committed PNGs: the sizes that the script writes now, and
each image pixel for pixel the PNG of its size, read through ImageMagick
rather than the script's own decoder.

    check-window-icon.py MADE COMMITTED ICONS_DIR

MADE is the data as the script writes it in a fresh folder, COMMITTED the
committed one, ICONS_DIR the folder of the committed icons. Prints what
differs and exits with 1 when they disagree.
"""

import os
import re
import sys

# The helper beside this script is imported without leaving a __pycache__
# in the source tree.
sys.dont_write_bytecode = True
from icon_pixels import read_rgba  # noqa: E402

ICON_ID = "org.veltrix.Veltrix"


def images(path):
    """The images of the data, as {size: pixels as 0xAARRGGBB}, in order."""
    with open(path, encoding="ascii") as data:
        text = re.sub(r"//[^\n]*", "", data.read())
    numbers = [int(word, 0) for word in text.replace(",", " ").split()]
    found = {}
    at = 0
    while at + 2 <= len(numbers):
        width, height = numbers[at : at + 2]
        end = at + 2 + width * height
        if width == 0 or width != height or end > len(numbers):
            break
        found[width] = numbers[at + 2 : end]
        at = end
    if at != len(numbers) or not found:
        sys.exit(f"{path}: not a list of square images (stops at number {at} of {len(numbers)})")
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check-window-icon.py MADE COMMITTED ICONS_DIR")
    made, committed, icons = sys.argv[1:]
    name = os.path.basename(committed)
    wanted, carried = images(made), images(committed)
    if list(carried) != list(wanted):
        print(f"{name} carries the sizes {list(carried)}, the script writes {list(wanted)}")
        sys.exit(1)
    alike = True
    for size, pixels in carried.items():
        png = os.path.join(icons, "hicolor", f"{size}x{size}", "apps", ICON_ID + ".png")
        width, height, rgba = read_rgba(png)
        expected = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in rgba]
        if (width, height) != (size, size) or pixels != expected:
            differing = [i for i, (p, q) in enumerate(zip(pixels, expected)) if p != q]
            where = f" at {len(differing)} pixels, the first ({differing[0] % size}, {differing[0] // size})"
            print(f"{name}: its {size} px image differs from the PNG{where if differing else ''}")
            alike = False
    sys.exit(0 if alike else 1)


if __name__ == "__main__":
    main()
