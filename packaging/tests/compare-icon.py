#!/usr/bin/env python3
"""Compares an icon as its script makes it with the committed one: the same
size, and at most one pixel in a thousand (at least one) with a channel more
than 2 % of its range off. That lets through the rounding of another
rasteriser (librsvg 2.60 draws a pixel or two 6/255 off where 2.54 does
not); a changed colour changes far more pixels than that.

    compare-icon.py MADE COMMITTED

Prints what differs and exits with 1 when the two are not alike.
"""

import math
import sys

# The helper beside this script is imported without leaving a __pycache__
# in the source tree.
sys.dont_write_bytecode = True
from icon_pixels import read_rgba  # noqa: E402

CHANNEL_TOLERANCE = 5  # of 255, 2 %


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: compare-icon.py MADE COMMITTED")
    made, committed = (read_rgba(path) for path in sys.argv[1:])
    if made[:2] != committed[:2]:
        print(f"{made[0]} x {made[1]} made, {committed[0]} x {committed[1]} committed")
        sys.exit(1)
    width, height = made[:2]
    differing = sum(
        1
        for a, b in zip(made[2], committed[2])
        if max(abs(p - q) for p, q in zip(a, b)) > CHANNEL_TOLERANCE
    )
    allowed = math.ceil(width * height / 1000)
    if differing > allowed:
        print(f"{differing} pixels differ by more than {CHANNEL_TOLERANCE}/255, over the {allowed} allowed")
        sys.exit(1)


if __name__ == "__main__":
    main()
