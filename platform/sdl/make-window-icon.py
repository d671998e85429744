#!/usr/bin/env python3
"""Turns the application's icons into the window's icon, as C++ data.

    platform/sdl/make-window-icon.py OUTPUT PNG...

reads each PNG (8-bit RGBA, not interlaced: what rsvg-convert writes for
packaging/icons/make-icons.py) and writes OUTPUT, a C++ fragment that
window_icon.cpp includes: the images one after the other in the layout of the
_NET_WM_ICON property, each its width, its height, then its pixels row by
row from the top-left corner as 0xAARRGGBB (not premultiplied). The program
then carries its icon and needs no file at run time.

Only Python's standard library is used (zlib and struct), so that building
the program needs no package beyond Python itself.
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = 4  # RGBA, 8 bits a channel


def chunks(data, path):
    """The PNG's chunks in order, as (type, body)."""
    if not data.startswith(PNG_SIGNATURE):
        sys.exit(f"make-window-icon: {path} is not a PNG")
    offset = len(PNG_SIGNATURE)
    while offset < len(data):
        (length,) = struct.unpack_from(">I", data, offset)
        kind = data[offset + 4 : offset + 8]
        body = data[offset + 8 : offset + 8 + length]
        (crc,) = struct.unpack_from(">I", data, offset + 8 + length)
        if zlib.crc32(kind + body) != crc:
            sys.exit(f"make-window-icon: {path} is damaged (chunk {kind!r})")
        yield kind, body
        offset += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left = abs(estimate - left)
    to_up = abs(estimate - up)
    to_up_left = abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfiltered(rows, width):
    """Undoes the filter of each scanline: one filter byte, then the row."""
    stride = width * BYTES_PER_PIXEL
    previous = bytearray(stride)
    for offset in range(0, len(rows), stride + 1):
        kind = rows[offset]
        row = bytearray(rows[offset + 1 : offset + 1 + stride])
        for i in range(stride):
            left = row[i - BYTES_PER_PIXEL] if i >= BYTES_PER_PIXEL else 0
            up = previous[i]
            up_left = previous[i - BYTES_PER_PIXEL] if i >= BYTES_PER_PIXEL else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                sys.exit(f"make-window-icon: unknown PNG filter {kind}")
        yield bytes(row)
        previous = row


def decode(path):
    """The image's width, height and pixels as 0xAARRGGBB, row by row."""
    with open(path, "rb") as file:
        data = file.read()
    header = None
    compressed = b""
    for kind, body in chunks(data, path):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        sys.exit(f"make-window-icon: {path} has no header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type != 6 or interlace != 0:
        sys.exit(f"make-window-icon: {path} is not 8-bit RGBA without interlacing")
    pixels = []
    rows = list(unfiltered(zlib.decompress(compressed), width))
    if len(rows) != height:
        sys.exit(f"make-window-icon: {path} has {len(rows)} rows, not {height}")
    for row in rows:
        for red, green, blue, alpha in struct.iter_unpack("4B", row):
            pixels.append(alpha << 24 | red << 16 | green << 8 | blue)
    return width, height, pixels


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make-window-icon.py OUTPUT PNG...")
    output, paths = sys.argv[1], sys.argv[2:]
    lines = ["// Made by platform/sdl/make-window-icon.py from the application's icons."]
    for path in paths:
        width, height, pixels = decode(path)
        lines.append(f"// {width} x {height}")
        lines.append(f"{width}, {height},")
        for start in range(0, len(pixels), 8):
            lines.append(" ".join(f"0x{p:08X}u," for p in pixels[start : start + 8]))
    with open(output, "w", encoding="ascii") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
