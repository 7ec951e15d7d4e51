#!/usr/bin/env python3
"""Draws the demo modules' icons (64 x 64 PNG, transparent background).

Run from this folder after changing a drawing: python3 draw_icons.py
Only the standard library is used; shapes are drawn four times larger and averaged down.
"""
import math
import struct
import zlib

SIZE = 64
SCALE = 4
BLUE = (30, 115, 220)
DARK = (40, 48, 60)
LIGHT = (235, 240, 246)
GREEN = (60, 170, 90)
GOLD = (214, 170, 60)


class Canvas:
    def __init__(self):
        n = SIZE * SCALE
        self.n = n
        self.px = [[None] * n for _ in range(n)]

    def fill(self, inside, colour):
        for y in range(self.n):
            fy = (y + 0.5) / SCALE
            row = self.px[y]
            for x in range(self.n):
                if inside((x + 0.5) / SCALE, fy):
                    row[x] = colour

    def rounded_rect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.fill(inside, colour)

    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r0, r1, colour):
        self.fill(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        self.fill(inside, colour)

    def png(self, path):
        raw = bytearray()
        for y in range(SIZE):
            raw.append(0)
            for x in range(SIZE):
                r = g = b = a = 0
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        c = self.px[y * SCALE + sy][x * SCALE + sx]
                        if c is not None:
                            r += c[0]
                            g += c[1]
                            b += c[2]
                            a += 1
                if a:
                    raw += bytes((r // a, g // a, b // a, 255 * a // (SCALE * SCALE)))
                else:
                    raw += bytes((0, 0, 0, 0))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def storage():
    c = Canvas()
    c.rounded_rect(8, 6, 56, 58, 6, DARK)
    c.rounded_rect(11, 9, 53, 55, 4, LIGHT)
    c.circle(32, 28, 17, BLUE)
    c.ring(32, 28, 9, 10.5, LIGHT)
    c.circle(32, 28, 3.5, LIGHT)
    c.line(32, 28, 46, 48, 3, DARK)
    c.circle(46, 48, 3, DARK)
    c.circle(16, 50, 2, GREEN)
    return c


def memory():
    c = Canvas()
    c.rounded_rect(4, 18, 60, 44, 3, GREEN)
    for i in range(4):
        x = 8 + i * 13
        c.rounded_rect(x, 22, x + 10, 36, 1.5, DARK)
    for i in range(14):
        x = 7 + i * 3.7
        c.rounded_rect(x, 40, x + 2, 48, 0.5, GOLD)
    return c


def processor():
    c = Canvas()
    for i in range(5):
        p = 16 + i * 8
        c.line(p, 4, p, 60, 3, GOLD)
        c.line(4, p, 60, p, 3, GOLD)
    c.rounded_rect(11, 11, 53, 53, 4, DARK)
    c.rounded_rect(20, 20, 44, 44, 2, BLUE)
    c.circle(16.5, 16.5, 2, LIGHT)
    return c


if __name__ == "__main__":
    for name, draw in (("storage", storage), ("memory", memory), ("processor", processor)):
        draw().png(name + ".png")
