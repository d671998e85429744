"""Reads an image's pixels through ImageMagick, for the icon checks: its
conversion to raw RGBA is the same on every version, where the metrics of
its compare tool are not (7.1.2 no longer counts the pixels for AE)."""

import subprocess


def read_rgba(path):
    """(width, height, pixels): the pixels row by row as (r, g, b, a), 0 to 255."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(n) for n in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    if len(raw) != 4 * width * height:
        raise ValueError(f"{path}: {len(raw)} bytes of pixels for {width} x {height}")
    return width, height, [tuple(raw[i : i + 4]) for i in range(0, len(raw), 4)]
