#!/usr/bin/env python3
"""Checks the icon that a window carries on X (its _NET_WM_ICON, as xprop
prints it with `-f _NET_WM_ICON 32c ' = $0+'`) against the committed PNGs of
the application icon: it must hold the sizes given, each image equal, pixel
for pixel, to the PNG of its size. The PNG is read with ImageMagick's
convert, as 8-bit RGBA. A pixel that is fully transparent in both matches
whatever its colour: there the colour is not seen.

    window_icon.py XPROP_OUTPUT ICONS_DIR SIZE...

ICONS_DIR is the hicolor folder of packaging/icons.
"""

import re
import subprocess
import sys

ICON_NAME = "org.veltrix.Veltrix"


def images_of(cardinals):
    """The property's images by their size, each a list of 0xAARRGGBB."""
    images = {}
    at = 0
    while at + 2 <= len(cardinals):
        width, height = cardinals[at], cardinals[at + 1]
        pixels = cardinals[at + 2 : at + 2 + width * height]
        if width == 0 or width != height or len(pixels) != width * height:
            sys.exit(f"_NET_WM_ICON is not a list of whole square images (at {at})")
        images[width] = pixels
        at += 2 + width * height
    return images


def committed(icons, size):
    png = f"{icons}/{size}x{size}/apps/{ICON_NAME}.png"
    data = subprocess.run(
        ["convert", png, "-depth", "8", "rgba:-"], check=True, capture_output=True
    ).stdout
    if len(data) != size * size * 4:
        sys.exit(f"{png} is not {size} x {size}")
    return [
        data[i + 3] << 24 | data[i] << 16 | data[i + 1] << 8 | data[i + 2]
        for i in range(0, len(data), 4)
    ]


def differences(seen, expected, size):
    for index, (got, want) in enumerate(zip(seen, expected)):
        if got == want or (got >> 24 == 0 and want >> 24 == 0):
            continue
        yield f"({index % size}, {index // size}): {got:#010x}, not {want:#010x}"


def main():
    dump, icons, *sizes = sys.argv[1:]
    with open(dump, encoding="utf-8") as text:
        found = re.search(r"=\s*([0-9, \n]+)", text.read())
    if not found:
        sys.exit("the window has no _NET_WM_ICON")
    images = images_of([int(n) for n in found.group(1).replace("\n", "").split(",")])
    failed = False
    print("the window's icon sizes:", " ".join(str(size) for size in sorted(images)))
    for size in map(int, sizes):
        if size not in images:
            print(f"no {size} x {size} image")
            failed = True
            continue
        wrong = list(differences(images[size], committed(icons, size), size))
        if wrong:
            print(f"{len(wrong)} pixels of the {size} px image differ from the PNG:")
            print("\n".join("  " + line for line in wrong[:10]))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
