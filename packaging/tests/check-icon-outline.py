#!/usr/bin/env python3
"""Checks that an icon keeps its outline on a white and on a black
background: laid on each, no opaque pixel of the icon may be reached from
the square's edge through pixels that look like that background (each
channel within TOLERANCE of it), going from a pixel to the four that share a
side with it, so that a diagonal line of pixels closes the outline. A white
top that touches a white desktop, or a black rim alone on a black one,
leaves such a path.

    check-icon-outline.py PNG...
"""

import sys

# The helper beside this script is imported without leaving a __pycache__
# in the source tree.
sys.dont_write_bytecode = True
from icon_pixels import read_rgba  # noqa: E402

BACKGROUNDS = {"white": (255, 255, 255), "black": (0, 0, 0)}
# About a fifth of the range: the light grey of a rim blurred over less than
# a pixel counts as background, as the eye takes it.
TOLERANCE = 48
OPAQUE = 192


def over(pixel, background):
    alpha = pixel[3] / 255.0
    return tuple(round(c * alpha + b * (1.0 - alpha)) for c, b in zip(pixel[:3], background))


def first_leak(width, height, pixels, background):
    """The first opaque pixel that the background reaches, or None."""

    def like_background(index):
        return all(abs(c - b) <= TOLERANCE for c, b in zip(over(pixels[index], background), background))

    edge = [y * width + x for y in range(height) for x in range(width) if x in (0, width - 1) or y in (0, height - 1)]
    seen = set(i for i in edge if like_background(i))
    stack = list(seen)
    while stack:
        index = stack.pop()
        if pixels[index][3] >= OPAQUE:
            return divmod(index, width)[::-1]
        x, y = index % width, index // width
        for i, j in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            near = j * width + i
            if 0 <= i < width and 0 <= j < height and near not in seen and like_background(near):
                seen.add(near)
                stack.append(near)
    return None


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: check-icon-outline.py PNG...")
    failed = False
    for path in sys.argv[1:]:
        width, height, pixels = read_rgba(path)
        for name, colour in BACKGROUNDS.items():
            leak = first_leak(width, height, pixels, colour)
            if leak:
                print(f"{path}: on {name} the picture melts into the background at {leak}", file=sys.stderr)
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
