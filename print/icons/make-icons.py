#!/usr/bin/env python3
"""Draws the 16 x 16 toolbar icons of the print window "打印预览" (toolbars
"自定义图形" 153 and "对齐" 146) as PNG files named by their commands, into the
folder given (default: this file's folder). The pictures are simple strokes
on a transparent ground, so that they read on any window theme."""
import os
import struct
import sys
import zlib

N = 16
INK = (32, 32, 32, 255)
BLUE = (40, 90, 200, 255)
RED = (200, 40, 40, 255)
GREY = (150, 150, 150, 255)


class Icon:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def dot(self, x, y, c=INK):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=INK):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, l, t, r, b, c=INK, fill=None):
        if fill:
            for y in range(t, b + 1):
                for x in range(l, r + 1):
                    self.dot(x, y, fill)
        self.line(l, t, r, t, c)
        self.line(r, t, r, b, c)
        self.line(r, b, l, b, c)
        self.line(l, b, l, t, c)

    def ellipse(self, l, t, r, b, c=INK, fill=None):
        cx, cy = (l + r) / 2, (t + b) / 2
        ax, ay = (r - l) / 2, (b - t) / 2
        for y in range(t, b + 1):
            for x in range(l, r + 1):
                d = ((x - cx) / ax) ** 2 + ((y - cy) / ay) ** 2
                if fill and d <= 1.0:
                    self.dot(x, y, fill)
                if abs(d - 1.0) <= 0.28:
                    self.dot(x, y, c)

    def poly(self, points, c=INK, closed=False):
        pts = points + ([points[0]] if closed else [])
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            self.line(x0, y0, x1, y1, c)

    def png(self):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)
        chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def arrow(i):
    i.poly([(3, 1), (3, 13), (6, 10), (9, 15), (11, 14), (8, 9), (12, 9)], closed=True)


def hand(i):
    for x in (4, 6, 8, 10):
        i.line(x, 2 if x in (6, 8) else 4, x, 9)
    i.line(12, 6, 12, 10)
    i.poly([(4, 9), (4, 12), (6, 14), (11, 14), (12, 12), (12, 10)])


def cross(i):
    i.line(3, 3, 12, 12, RED)
    i.line(12, 3, 3, 12, RED)
    i.line(4, 3, 12, 11, RED)
    i.line(11, 3, 3, 11, RED)


def copy(i):
    i.rect(2, 2, 9, 10, GREY, (255, 255, 255, 255))
    i.rect(6, 5, 13, 13, INK, (255, 255, 255, 255))


def paste(i):
    i.rect(2, 3, 11, 14, (150, 110, 60, 255), (220, 190, 140, 255))
    i.rect(5, 2, 8, 4)
    i.rect(7, 7, 14, 14, INK, (255, 255, 255, 255))


def text(i):
    i.poly([(3, 13), (7, 2), (8, 2), (12, 13)])
    i.line(5, 9, 10, 9)


def barcode(i):
    for x, w in ((2, 1), (4, 2), (7, 1), (9, 1), (11, 2), (14, 1)):
        for k in range(w):
            i.line(x + k, 2, x + k, 13)


def refresh(i):
    i.ellipse(2, 2, 13, 13, BLUE)
    for y in range(0, 8):
        for x in range(9, 16):
            if x - 9 > y - 1:
                i.dot(x, y, (0, 0, 0, 0))
    i.poly([(10, 1), (13, 4), (9, 5)], BLUE, closed=True)


def align(i, side):
    bars = [(2, 4, 11, 6), (2, 9, 8, 11)]
    for l, t, r, b in bars:
        if side == "left":
            i.rect(3, t, 3 + (r - l), b, INK, (200, 200, 200, 255))
        elif side == "right":
            i.rect(12 - (r - l), t, 12, b, INK, (200, 200, 200, 255))
    if side == "left":
        i.line(1, 1, 1, 14, BLUE)
    elif side == "right":
        i.line(14, 1, 14, 14, BLUE)
    elif side == "top":
        i.line(1, 1, 14, 1, BLUE)
        i.rect(4, 3, 6, 12, INK, (200, 200, 200, 255))
        i.rect(9, 3, 11, 9, INK, (200, 200, 200, 255))
    elif side == "bottom":
        i.line(1, 14, 14, 14, BLUE)
        i.rect(4, 3, 6, 12, INK, (200, 200, 200, 255))
        i.rect(9, 6, 11, 12, INK, (200, 200, 200, 255))


def centre(i, vertical):
    if vertical:
        i.line(1, 7, 14, 7, BLUE)
        i.rect(5, 3, 10, 11, INK, (200, 200, 200, 255))
    else:
        i.line(7, 1, 7, 14, BLUE)
        i.rect(3, 5, 11, 10, INK, (200, 200, 200, 255))


def space(i, across):
    for k in range(3):
        if across:
            i.rect(1 + k * 5, 4, 3 + k * 5, 11, INK, (200, 200, 200, 255))
        else:
            i.rect(4, 1 + k * 5, 11, 3 + k * 5, INK, (200, 200, 200, 255))


def same(i, what):
    i.rect(2, 2, 12, 6, INK, (200, 200, 200, 255)) if what != "height" else i.rect(2, 2, 6, 13, INK, (200, 200, 200, 255))
    if what == "width":
        i.rect(2, 9, 12, 13, INK, (200, 200, 200, 255))
    elif what == "height":
        i.rect(9, 2, 13, 13, INK, (200, 200, 200, 255))
    else:
        i.rect(2, 9, 12, 13, INK, (200, 200, 200, 255))
        i.line(14, 2, 14, 13, BLUE)


def grid(i, sized):
    for k in (2, 7, 12):
        i.line(k, 1, k, 14, GREY)
        i.line(1, k, 14, k, GREY)
    if sized:
        i.line(2, 14, 12, 14, BLUE)
        i.poly([(4, 12), (2, 14), (4, 15)], BLUE)
        i.poly([(10, 12), (12, 14), (10, 15)], BLUE)


ICONS = {
    40601: arrow,
    40602: hand,
    40247: cross,
    40248: copy,
    40249: paste,
    40603: text,
    40604: lambda i: i.line(2, 13, 13, 2),
    40605: lambda i: i.rect(2, 3, 13, 12),
    40606: lambda i: i.poly([(1, 12), (5, 3), (9, 11), (14, 4)]),
    40607: lambda i: i.poly([(2, 12), (5, 3), (13, 5), (11, 13)], INK, closed=True),
    40608: lambda i: i.ellipse(1, 3, 14, 12),
    40609: lambda i: i.ellipse(1, 3, 14, 12, INK, (120, 160, 230, 255)),
    40611: barcode,
    189: refresh,
    172: lambda i: align(i, "left"),
    173: lambda i: align(i, "right"),
    174: lambda i: align(i, "top"),
    175: lambda i: align(i, "bottom"),
    176: lambda i: centre(i, True),
    177: lambda i: centre(i, False),
    178: lambda i: space(i, True),
    179: lambda i: space(i, False),
    180: lambda i: same(i, "width"),
    181: lambda i: same(i, "height"),
    182: lambda i: same(i, "size"),
    183: lambda i: grid(i, False),
    184: lambda i: grid(i, True),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for command, draw in ICONS.items():
        icon = Icon()
        draw(icon)
        with open(os.path.join(folder, "%d.png" % command), "wb") as f:
            f.write(icon.png())


if __name__ == "__main__":
    main()
