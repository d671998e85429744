#!/usr/bin/env python3
"""Makes the application icons: the solved puzzle as the program's first frame
shows it, seen from the start camera.

    packaging/icons/make-icons.py [OUTPUT_DIR]

writes OUTPUT_DIR/hicolor/scalable/apps/ID.svg and, rasterised from it with
rsvg-convert, OUTPUT_DIR/hicolor/NxN/apps/ID.png for each size from 32 up; the
16 and 24 pixel icons are drawn on their own pixel grid (see below). By
default OUTPUT_DIR is this script's folder, where the committed icons live.

The picture is worked out from the program's own view, not drawn by hand: the
camera looks from the eye (10, 10, 20) at the origin with y up, through a
45-degree vertical perspective of aspect 800 / 600. The puzzle spans -3.1 to
3.1 on each axis, its cubies 2.0 wide with gaps of 0.1. From that eye the
program shows the red front (+z), the white top (+y) and the green right (+x);
the gaps between the stickers and the puzzle's outline show black, the colour
of the cubies' inner faces and of the cleared window. Each sticker is the
projection of one cubie face's four corners; the outline is the convex hull of
the puzzle's eight corners. The picture is scaled to fill the icon's square
with a small margin; round the outline runs a thin black rim, as the black
window round the puzzle gives it, and the rest of the square is transparent.

At 16 and 24 pixels that picture would blur: a sticker, a gap and the rim
fall between pixels, and the rim, under a pixel wide, lets the white top melt
into a white background. Those sizes are drawn pixel for pixel instead, as
the same three sides in an oblique view: the red front square-on, its 3 x 3
stickers each a few pixels wide with one-pixel black gaps, and the white top
and the green right side slanting back one pixel up and one across for each
pixel of depth. At 24 pixels the top and the side show their three rows of
stickers, one pixel deep each; at 16 there is room for one, two pixels deep,
which keeps the three columns of the top and the three rows of the side.
Round the puzzle runs a one-pixel black rim, and round that a one-pixel halo
of white at three-eighths opacity: the rim holds the picture on a light
background, the halo on a dark one.

Last it writes OUTPUT_DIR/window_icon_images.inc, the window's icon that the
program compiles in: the PNGs of 16 to 64 pixels, read back from what it has
just written, as C++ data. It is committed with the PNGs, so that building the
program needs no Python and no PNG decoder; check-icons.sh holds it to the
committed PNGs pixel for pixel.

It also writes the Windows installer's pictures, OUTPUT_DIR/installer/
welcome.bmp (the welcome and finish pages' panel, 164 x 314) and header.bmp
(the other pages' header, 150 x 57): the same puzzle, rasterised from the
SVG, on black and on white. They are committed too, and checked like the
PNGs.
"""

import math
import os
import struct
import subprocess
import sys
import zlib

ICON_ID = "org.veltrix.Veltrix"
PNG_SIZES = (32, 48, 64, 128, 256)

EYE = (10.0, 10.0, 20.0)
UP = (0.0, 1.0, 0.0)
FIELD_OF_VIEW_DEGREES = 45.0
WINDOW_WIDTH = 800.0
WINDOW_HEIGHT = 600.0

# The cubies' extents along each axis, lowest first; the cell centres lie at
# -2.1, 0 and 2.1.
EXTENTS = ((-3.1, -1.1), (-1.0, 1.0), (1.1, 3.1))
OUTER = 3.1

# The three sides in view: the fixed coordinate of the side, and the axes that
# its stickers span. Colours as the program draws them (no lighting).
SIDES = (
    ("front", "#ff0000", 2, OUTER, (0, 1)),  # red, z = 3.1
    ("top", "#ffffff", 1, OUTER, (0, 2)),  # white, y = 3.1
    ("right", "#00ff00", 0, OUTER, (2, 1)),  # green, x = 3.1
)
GAP_COLOUR = "#000000"

VIEW_SIZE = 256.0  # the SVG's own units, one per pixel of the largest PNG
MARGIN = 8.0
# A black rim round the outline, as the program's black window gives it, so
# that the white top still stands out on a light desktop.
OUTLINE_WIDTH = 6.0


def minus(a, b):
    return tuple(p - q for p, q in zip(a, b))


def dot(a, b):
    return sum(p * q for p, q in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalised(v):
    length = math.sqrt(dot(v, v))
    return tuple(p / length for p in v)


# The look-at frame: forward toward the origin, side to the viewer's right.
FORWARD = normalised(minus((0.0, 0.0, 0.0), EYE))
SIDE = normalised(cross(FORWARD, UP))
CAMERA_UP = cross(SIDE, FORWARD)
FOCAL = 1.0 / math.tan(math.radians(FIELD_OF_VIEW_DEGREES) / 2.0)


def project(point):
    """Where the program's window shows a world point, in pixels from its
    top-left corner: the perspective divide, then the 800 x 600 viewport."""
    offset = minus(point, EYE)
    depth = dot(FORWARD, offset)
    ndc_x = FOCAL / (WINDOW_WIDTH / WINDOW_HEIGHT) * dot(SIDE, offset) / depth
    ndc_y = FOCAL * dot(CAMERA_UP, offset) / depth
    return ((ndc_x + 1.0) / 2.0 * WINDOW_WIDTH, (1.0 - ndc_y) / 2.0 * WINDOW_HEIGHT)


def convex_hull(points):
    """Andrew's monotone chain; the hull's corners in order."""
    points = sorted(set(points))

    def half(sequence):
        chain = []
        for p in sequence:
            while len(chain) >= 2:
                a, b = chain[-2], chain[-1]
                if (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) > 0:
                    break
                chain.pop()
            chain.append(p)
        return chain[:-1]

    return half(points) + half(reversed(points))


def sticker_corners(axis, level, spans, low_high_u, low_high_v):
    """The four corners of one sticker, in the world, going round it."""
    corners = []
    for u, v in ((0, 0), (1, 0), (1, 1), (0, 1)):
        point = [0.0, 0.0, 0.0]
        point[axis] = level
        point[spans[0]] = low_high_u[u]
        point[spans[1]] = low_high_v[v]
        corners.append(tuple(point))
    return corners


def make_svg():
    outline = convex_hull(
        [project((x, y, z)) for x in (-OUTER, OUTER) for y in (-OUTER, OUTER) for z in (-OUTER, OUTER)]
    )
    stickers = []
    for name, colour, axis, level, spans in SIDES:
        for u_extent in EXTENTS:
            for v_extent in EXTENTS:
                corners = sticker_corners(axis, level, spans, u_extent, v_extent)
                stickers.append((name, colour, [project(c) for c in corners]))

    left = min(p[0] for p in outline)
    right = max(p[0] for p in outline)
    top = min(p[1] for p in outline)
    bottom = max(p[1] for p in outline)
    scale = (VIEW_SIZE - 2.0 * MARGIN) / max(right - left, bottom - top)
    shift_x = VIEW_SIZE / 2.0 - scale * (left + right) / 2.0
    shift_y = VIEW_SIZE / 2.0 - scale * (top + bottom) / 2.0

    def path(points):
        return " ".join(f"{scale * x + shift_x:.2f},{scale * y + shift_y:.2f}" for x, y in points)

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "  <title>Veltrix</title>",
        f'  <polygon id="gaps" fill="{GAP_COLOUR}" stroke="{GAP_COLOUR}" stroke-width="{OUTLINE_WIDTH}"'
        f' stroke-linejoin="round" points="{path(outline)}"/>',
    ]
    for name in (side[0] for side in SIDES):
        colour = next(side[1] for side in SIDES if side[0] == name)
        lines.append(f'  <g id="{name}" fill="{colour}">')
        for _, _, points in (s for s in stickers if s[0] == name):
            lines.append(f'    <polygon points="{path(points)}"/>')
        lines.append("  </g>")
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


# The pixel-drawn sizes. Along the front's width and height: the rim, then
# each sticker's width with a gap between, then the rim. Along the depth of
# the top and the side, from the front edge (its rim is the front's): "s" a
# pixel of sticker, "k" one of gap, the last always the rim. The front's
# top-left rim pixel sits at CORNER.
PIXEL_ICONS = {
    16: {"stickers": (2, 2, 2), "depth": "ssk", "corner": (1, 4)},
    24: {"stickers": (3, 3, 3), "depth": "sksksk", "corner": (2, 8)},
}
BLACK = (0, 0, 0, 255)
HALO = (255, 255, 255, 96)


def rgba(colour):
    return tuple(int(colour[i : i + 2], 16) for i in (1, 3, 5)) + (255,)


def across(stickers):
    """What each pixel along the front's width or height is: True on a
    sticker, False on the rim or a gap."""
    pixels = [False]
    for i, width in enumerate(stickers):
        if i:
            pixels.append(False)
        pixels += [True] * width
    return pixels + [False]


def pixel_icon(size, stickers, depth, corner):
    """The icon as rows of RGBA tuples, None where it is transparent."""
    colours = {name: rgba(colour) for name, colour, *_ in SIDES}
    line = across(stickers)
    deep = [True] + [pixel == "s" for pixel in depth]
    image = [[None] * size for _ in range(size)]
    left, top = corner

    def put(x, y, on_sticker, side):
        image[y][x] = colours[side] if on_sticker else BLACK

    for row, row_on in enumerate(line):
        for column, column_on in enumerate(line):
            put(left + column, top + row, row_on and column_on, "front")
    for step in range(1, len(deep)):
        for column, column_on in enumerate(line):
            put(left + column + step, top - step, column_on and deep[step], "top")
        for row, row_on in enumerate(line):
            put(left + len(line) - 1 + step, top + row - step, row_on and deep[step], "right")
    drawn = [(x, y) for y in range(size) for x in range(size) if image[y][x]]
    for x, y in drawn:
        for j in range(max(y - 1, 0), min(y + 2, size)):
            for i in range(max(x - 1, 0), min(x + 2, size)):
                if image[j][i] is None:
                    image[j][i] = HALO
    return image


def write_png(path, image):
    """An 8-bit RGBA PNG, each row unfiltered, without time or text chunks."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    height, width = len(image), len(image[0])
    rows = b"".join(b"\0" + bytes(c for p in row for c in (p or (0, 0, 0, 0))) for row in image)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        png.write(chunk(b"IEND", b""))


# The sizes that the window carries, smallest first, in its _NET_WM_ICON;
# window managers and task bars pick the one they show.
WINDOW_ICON_SIZES = (16, 24, 32, 48, 64)
WINDOW_ICON_FILE = "window_icon_images.inc"


def png_path(output, size):
    return os.path.join(output, "hicolor", f"{size}x{size}", "apps", ICON_ID + ".png")


def png_chunks(data, path):
    """The PNG's chunks in order, as (type, body)."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        sys.exit(f"make-icons: {path} is not a PNG")
    offset = 8
    while offset < len(data):
        (length,) = struct.unpack_from(">I", data, offset)
        kind = data[offset + 4 : offset + 8]
        yield kind, data[offset + 8 : offset + 8 + length]
        offset += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = (abs(estimate - p) for p in (left, up, up_left))
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfiltered_rows(scanlines, width, height):
    """Undoes the filter of each scanline (one filter byte, then the row's
    RGBA bytes) and yields the rows' bytes."""
    stride = 4 * width
    previous = bytearray(stride)
    for offset in range(0, height * (stride + 1), stride + 1):
        kind = scanlines[offset]
        row = bytearray(scanlines[offset + 1 : offset + 1 + stride])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + previous[i]) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + previous[i]) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, previous[i], up_left)) & 0xFF
            elif kind != 0:
                sys.exit(f"make-icons: unknown PNG filter {kind}")
        yield bytes(row)
        previous = row


def read_png(path):
    """The rows of an 8-bit RGBA PNG without interlacing (what rsvg-convert and
    write_png write), each a list of (r, g, b, a)."""
    with open(path, "rb") as png:
        data = png.read()
    header, compressed = None, b""
    for kind, body in png_chunks(data, path):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None or header[2:5] != (8, 6, 0) or header[6] != 0:
        sys.exit(f"make-icons: {path} is not an 8-bit RGBA PNG without interlacing")
    width, height = header[:2]
    rows = unfiltered_rows(zlib.decompress(compressed), width, height)
    return [list(struct.iter_unpack("4B", row)) for row in rows]


def window_icon(output):
    """The window's icon as C++ data, in the layout of _NET_WM_ICON: each image
    its width and its height, then its pixels row by row from the top left as
    0xAARRGGBB, not premultiplied; one line per row."""
    lines = [
        "// The window's icon, written by packaging/icons/make-icons.py from the PNGs",
        "// beside it; platform/sdl/window_icon.cpp compiles it in. Each image: its",
        "// width, its height, then a line per row of pixels as 0xAARRGGBB.",
        "// clang-format off",
    ]
    for size in WINDOW_ICON_SIZES:
        rows = read_png(png_path(output, size))
        lines += [f"// {size} x {size}", f"{size}, {size},"]
        for row in rows:
            lines.append(" ".join(f"0x{a << 24 | r << 16 | g << 8 | b:08X}," for r, g, b, a in row))
    return "\n".join(lines) + "\n"


# The installer's pictures, which Modern UI shows at these sizes: the welcome
# and finish pages' panel down their left side, and the header of the other
# pages. Each is the puzzle of the SVG, rasterised to fit with a margin, on
# the background of where it is shown: the black of the program's window on
# the panel (near its top, where the eye falls first, above the height of
# the pages' text), the white of the header that Windows draws round it.
INSTALLER_DIR = "installer"
INSTALLER_BITMAPS = {
    "welcome.bmp": {"size": (164, 314), "puzzle": 148, "top": 40, "background": (0, 0, 0)},
    "header.bmp": {"size": (150, 57), "puzzle": 51, "top": 3, "background": (255, 255, 255)},
}


def write_bmp(path, image):
    """A 24-bit uncompressed BMP (BITMAPINFOHEADER), the kind that Modern UI
    loads: rows from the bottom up, each padded to four bytes."""
    height, width = len(image), len(image[0])
    padding = b"\0" * (-3 * width % 4)
    rows = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) + padding for row in reversed(image))
    offset = 14 + 40
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    # 2835 pixels a metre: 72 dots an inch.
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as bmp:
        bmp.write(header + info + rows)


def installer_bitmap(svg_path, work_png, size, puzzle, top, background):
    """The puzzle, puzzle pixels square, centred across and top pixels down,
    over the background: rows of (r, g, b)."""
    rasterise(svg_path, puzzle, work_png)
    drawn = read_png(work_png)
    width, height = size
    image = [[background] * width for _ in range(height)]
    left = (width - puzzle) // 2
    for y, row in enumerate(drawn):
        for x, (r, g, b, a) in enumerate(row):
            image[top + y][left + x] = tuple(
                (c * a + behind * (255 - a) + 127) // 255 for c, behind in zip((r, g, b), background)
            )
    return image


def rasterise(svg_path, size, png):
    try:
        subprocess.run(
            ["rsvg-convert", "--width", str(size), "--height", str(size), "--output", png, svg_path],
            check=True,
        )
    except FileNotFoundError:
        sys.exit("make-icons: rsvg-convert is missing (Debian package librsvg2-bin)")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    scalable = os.path.join(output, "hicolor", "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    svg_path = os.path.join(scalable, ICON_ID + ".svg")
    with open(svg_path, "w", encoding="utf-8") as svg:
        svg.write(make_svg())
    for size in PNG_SIZES:
        png = png_path(output, size)
        os.makedirs(os.path.dirname(png), exist_ok=True)
        rasterise(svg_path, size, png)
    for size, drawing in PIXEL_ICONS.items():
        png = png_path(output, size)
        os.makedirs(os.path.dirname(png), exist_ok=True)
        write_png(png, pixel_icon(size, **drawing))
    with open(os.path.join(output, WINDOW_ICON_FILE), "w", encoding="ascii") as data:
        data.write(window_icon(output))
    installer = os.path.join(output, INSTALLER_DIR)
    os.makedirs(installer, exist_ok=True)
    work_png = os.path.join(installer, "puzzle.png")
    for name, drawing in INSTALLER_BITMAPS.items():
        write_bmp(os.path.join(installer, name), installer_bitmap(svg_path, work_png, **drawing))
    os.remove(work_png)
    print(f"make-icons: wrote the icons in {os.path.join(output, 'hicolor')}")
    print(f"make-icons: wrote the installer's pictures in {installer}")


if __name__ == "__main__":
    main()
