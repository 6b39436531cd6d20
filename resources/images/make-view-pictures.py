#!/usr/bin/env python3
# Writes the two pictures of the product view looks as PNG (no imaging library needed):
#   view-edit-cursor.png  16 x 16, the pointer of the note-drawing tool (hot spot at 0, 0)
#   view-badge.png        48 x 48, a rounded slate badge with a rising three-voice motif
# Run by hand from this folder when a picture changes.
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = b''
    for y in range(height):
        rows += b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9))
                + chunk(b'IEND', b''))


def cursor(x, y):
    # An arrow along the left edge, outlined in black, and a small plus at the lower right.
    inside = y < 12 and x <= y * 0.55
    edge = y < 13 and x <= y * 0.55 + 1 and not (y < 12 and 0 < x < y * 0.55 and y > 0)
    plus = (12 <= x <= 14 and y == 13) or (x == 13 and 12 <= y <= 14)
    if plus:
        return (0, 0, 0, 255)
    if inside and not edge:
        return (255, 255, 255, 255)
    if edge:
        return (0, 0, 0, 255)
    return (0, 0, 0, 0)


def badge(x, y):
    n = 48
    r = 8
    cx = min(max(x, r), n - 1 - r)
    cy = min(max(y, r), n - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    shade = 80 + (y * 40) // n
    colour = (shade, shade + 4, shade + 18, 255)
    for i, (r0, c) in enumerate([(30, (240, 150, 60)), (22, (220, 70, 70)), (14, (80, 130, 220))]):
        lane = r0 - (x * 12) // n
        if 8 <= x < 40 and lane <= y < lane + 3:
            colour = c + (255,)
    return colour


write_png('view-edit-cursor.png', 16, 16, cursor)
write_png('view-badge.png', 48, 48, badge)
