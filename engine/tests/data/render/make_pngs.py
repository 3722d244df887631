#!/usr/bin/env python3
"""Writes the small PNG fixtures the rendering tests decode (run once; the outputs are checked in).

Each image's pixels are listed in test_render.cpp next to the test that decodes it."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(w, h, depth, color_type, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)  # filter 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def write(name, data):
    (HERE / name).write_bytes(data)


# 2 x 2 RGBA: red opaque, green half transparent / blue opaque, white fully transparent.
rgba = png(2, 2, 8, 6, [bytes([255, 0, 0, 255, 0, 255, 0, 128]), bytes([0, 0, 255, 255, 255, 255, 255, 0])])
write("rgba.png", rgba)

# 3 x 1 palette with tRNS: entry 0 red, 1 green (alpha 64), 2 blue (no tRNS entry -> opaque).
plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
trns = chunk(b"tRNS", bytes([255, 64]))
write("palette.png", png(3, 1, 8, 3, [bytes([0, 1, 2])], plte + trns))

# 4 x 1 grey at 2 bits per pixel: levels 0, 1, 2, 3 -> 0, 85, 170, 255.
write("grey2.png", png(4, 1, 2, 0, [bytes([0b00011011])]))

# 2 x 1 grey + alpha, 8 bits: (100, alpha 255), (200, alpha 0).
write("grey_alpha.png", png(2, 1, 8, 4, [bytes([100, 255, 200, 0])]))

# 2 x 1 RGB at 16 bits: (0xFFFF, 0x8080, 0x0000), (0x1234, 0x0000, 0xFFFF).
write("rgb16.png", png(2, 1, 16, 2, [struct.pack(">6H", 0xFFFF, 0x8080, 0x0000, 0x1234, 0x0000, 0xFFFF)]))

# Broken files: cut short, a corrupt checksum, a header claiming a side beyond the bound, no PNG at all.
write("truncated.png", rgba[: len(rgba) - 20])
bad = bytearray(rgba)
bad[30] ^= 0xFF  # inside the IHDR checksum
write("bad_crc.png", bytes(bad))
write("too_wide.png", png(100000, 1, 8, 0, [bytes(100000)]))
write("not_a_png.png", b"GIF89a this is not a PNG file at all")
