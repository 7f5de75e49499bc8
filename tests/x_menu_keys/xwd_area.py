#!/usr/bin/env python3
"""Compares an area of two X window dumps (xwd, ZPixmap).

    xwd_area.py same|differ A.xwd B.xwd LEFT TOP WIDTH HEIGHT
    xwd_area.py drawn A.xwd LEFT TOP WIDTH HEIGHT

Exits 0 when the area's pixels are the same (or differ, as asked), or for `drawn` when
the area holds more than one colour (something has been painted there); 1 otherwise."""
import struct
import sys


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, depth, width, height = header[:6]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        sys.exit(f"{path}: unsupported dump (format {pixmap_format}, {bits_per_pixel} bits per pixel)")
    start = header_size + ncolors * 12
    return width, height, bytes_per_line, bits_per_pixel // 8, data[start:]


def area(dump, left, top, w, h):
    width, height, stride, bpp, pixels = dump
    if left + w > width or top + h > height:
        sys.exit(f"area {left},{top} {w}x{h} lies outside the {width}x{height} dump")
    return b"".join(pixels[(top + y) * stride + left * bpp:(top + y) * stride + (left + w) * bpp] for y in range(h))


def main():
    if sys.argv[1] == "drawn":
        left, top, w, h = (int(v) for v in sys.argv[3:7])
        dump = read_xwd(sys.argv[2])
        pixels, bpp = area(dump, left, top, w, h), dump[3]
        colours = {pixels[i:i + bpp] for i in range(0, len(pixels), bpp)}
        if len(colours) > 1:
            return 0
        print(f"{sys.argv[2]}: the area {left},{top} {w}x{h} is one plain colour")
        return 1
    want, a, b = sys.argv[1], sys.argv[2], sys.argv[3]
    left, top, w, h = (int(v) for v in sys.argv[4:8])
    same = area(read_xwd(a), left, top, w, h) == area(read_xwd(b), left, top, w, h)
    if same == (want == "same"):
        return 0
    print(f"{a} and {b}: the area {left},{top} {w}x{h} {'is the same' if same else 'differs'}, expected {want}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
