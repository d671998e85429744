#!/usr/bin/env python3
"""Prints where a Windows shortcut (.lnk) takes its icon from, as the shell
reads it: the icon location and the icon's index, on one line,

    ICON_LOCATION,INDEX

or nothing when the shortcut names no icon of its own. The file is a shell
link as published (MS-SHLLINK): a 76-byte header with the link flags at
offset 20 and the icon index at 56, then the optional target ID list and
link info, then the optional strings in a fixed order, each a 16-bit count of
characters and the characters (UTF-16 when the link is Unicode).

    shortcut_icon.py SHORTCUT.lnk
"""

import struct
import sys

HAS_TARGET_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
# The strings that may follow, in the order they are stored.
STRING_FLAGS = (
    ("name", 0x04),
    ("relative path", 0x08),
    ("working directory", 0x10),
    ("arguments", 0x20),
    ("icon location", 0x40),
)
IS_UNICODE = 0x80


def icon_of(data):
    (header_size,) = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C:
        sys.exit("shortcut_icon.py: not a shell link")
    (flags,) = struct.unpack_from("<I", data, 20)
    (icon_index,) = struct.unpack_from("<i", data, 56)
    offset = header_size
    if flags & HAS_TARGET_ID_LIST:
        (size,) = struct.unpack_from("<H", data, offset)
        offset += 2 + size
    if flags & HAS_LINK_INFO:
        (size,) = struct.unpack_from("<I", data, offset)
        offset += size
    width = 2 if flags & IS_UNICODE else 1
    for name, flag in STRING_FLAGS:
        if not flags & flag:
            continue
        (count,) = struct.unpack_from("<H", data, offset)
        raw = data[offset + 2 : offset + 2 + count * width]
        offset += 2 + count * width
        if name == "icon location":
            # Some writers count a terminating null too.
            text = raw.decode("utf-16-le" if width == 2 else "cp1252")
            return text.rstrip("\0"), icon_index
    return None


def main():
    with open(sys.argv[1], "rb") as shortcut:
        icon = icon_of(shortcut.read())
    if icon:
        print(f"{icon[0]},{icon[1]}")


if __name__ == "__main__":
    main()
