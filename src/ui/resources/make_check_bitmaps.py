#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the three check-state pictures NONE.bmp, SOME.bmp and ALL.bmp: 14 x 14 pixels,
4 bits per pixel, the standard 16-colour palette. Run it in this folder to make them again."""

import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, SILVER, GREY, WHITE = 0, 7, 8, 15
SIZE = 14

# The tick: row -> columns.
TICK = {
    3: [10], 4: [9, 10], 5: [8, 9, 10], 6: [3, 7, 8, 9], 7: [3, 4, 6, 7, 8],
    8: [3, 4, 5, 6, 7], 9: [4, 5, 6], 10: [5],
}


def picture(interior, tick):
    pixels = [[interior] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        for ring, colour in ((0, WHITE), (1, GREY)):
            if ring <= i <= SIZE - 1 - ring:
                pixels[ring][i] = pixels[SIZE - 1 - ring][i] = colour
                pixels[i][ring] = pixels[i][SIZE - 1 - ring] = colour
    if tick is not None:
        for row, columns in TICK.items():
            for column in columns:
                pixels[row][column] = tick
    return pixels


def bmp(pixels):
    row_bytes = (SIZE * 4 + 31) // 32 * 4
    data = b""
    for row in reversed(pixels):  # bottom-up
        packed = bytearray(row_bytes)
        for column, index in enumerate(row):
            packed[column // 2] |= index << (4 if column % 2 == 0 else 0)
        data += bytes(packed)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + palette + data


for name, interior, tick in (("NONE", WHITE, None), ("SOME", SILVER, GREY), ("ALL", WHITE, BLACK)):
    with open(name + ".bmp", "wb") as out:
        out.write(bmp(picture(interior, tick)))
