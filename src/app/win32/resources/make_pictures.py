#!/usr/bin/env python3
"""Draws the Windows program's pictures: the query button's three states (70 x 45, 24-bit BMP
on the form's face colour) and the program icon (16, 32 and 48 pixels with alpha, ICO).

    make_pictures.py OUTPUT_FOLDER

The pictures are drawn from geometry alone (no font, no image library): an optical disc with
rainbow glints and a bold question mark before it, blue at rest and red under the mouse. Each
pixel is sampled 4 x 4 times, so the edges are smooth."""

import math
import os
import struct
import sys

FACE = (232, 232, 232)
BLUE = (16, 56, 210)
RED = (220, 16, 16)
SAMPLES = 4

# Colours around the disc, by the angle (fraction of a turn from the glint's start).
DISC_STOPS = [
    (0.00, (236, 238, 244)), (0.10, (190, 214, 246)), (0.18, (246, 226, 190)),
    (0.26, (214, 240, 208)), (0.40, (176, 182, 198)), (0.50, (238, 240, 246)),
    (0.60, (200, 206, 246)), (0.68, (246, 208, 228)), (0.76, (230, 244, 206)),
    (0.90, (170, 176, 192)), (1.00, (236, 238, 244)),
]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def disc_face(angle):
    turn = (angle / (2 * math.pi) + 1.0) % 1.0
    for (t0, c0), (t1, c1) in zip(DISC_STOPS, DISC_STOPS[1:]):
        if turn <= t1:
            return mix(c0, c1, (turn - t0) / (t1 - t0))
    return DISC_STOPS[-1][1]


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.hypot(qx, qy)


class QuestionMark:
    """A question mark in the box (left, top, width, height): a hook of a thick stroke and a dot."""

    def __init__(self, left, top, width, height):
        s = height / 38.0
        cx = left + width / 2.0
        radius = 9.5 * s
        hook_y = top + 12.0 * s
        points = []
        # The hook: from the left, over the top, round to the right and down towards the middle.
        for i in range(25):
            a = math.radians(200 - i * (280 / 24))
            points.append((cx + radius * math.cos(a), hook_y - radius * math.sin(a)))
        points.append((cx + 0.5 * s, top + 25.0 * s))
        points.append((cx + 0.5 * s, top + 27.0 * s))
        self.segments = list(zip(points, points[1:]))
        self.half_width = 3.6 * s
        self.dot = (cx + 0.5 * s, top + 33.5 * s, 3.9 * s)
        margin = self.half_width + 4.0
        self.box = (left - margin, top - margin, left + width + margin, top + height + margin)

    def distance(self, x, y):
        """How far the point lies outside the mark (negative inside); far points give 99."""
        x0, y0, x1, y1 = self.box
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return 99.0
        d = min(segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in self.segments)
        d -= self.half_width
        dx, dy, r = self.dot
        return min(d, math.hypot(x - dx, y - dy) - r)


def picture_colour(x, y, disc, mark, mark_colour, background):
    """The colour at one sample point, or None for the background."""
    colour = background
    cx, cy, r = disc
    d = math.hypot(x - cx, y - cy)
    if d <= r:
        if d > r - 1.0:
            colour = (96, 104, 124)
        elif d <= r * 0.15:
            colour = background
        elif d <= r * 0.15 + 1.0:
            colour = (120, 126, 142)
        elif d <= r * 0.36:
            colour = (226, 230, 238)
        elif d <= r * 0.36 + 1.0:
            colour = (150, 156, 172)
        else:
            colour = disc_face(math.atan2(-(y - cy), x - cx) - math.radians(35))
    if mark is not None:
        m = mark.distance(x, y)
        if m <= 0:
            colour = tuple(c * 0.62 for c in mark_colour) if m > -0.9 else mark_colour
        elif m <= 1.6:
            colour = (255, 255, 255)
    return colour


def render(width, height, colour_at):
    """Rows of (r, g, b, alpha) from top to bottom; alpha from the samples that hit something."""
    rows = []
    step = 1.0 / SAMPLES
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    if c is None:
                        continue
                    hits += 1
                    for i in range(3):
                        total[i] += c[i]
            n = SAMPLES * SAMPLES
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(t / hits) for t in total) + (round(255 * hits / n),))
        rows.append(row)
    return rows


def query_picture(state):
    shift = 2.0 if state == "pressed" else 0.0
    disc = (46 + shift, 22 + shift, 20.5)
    mark = QuestionMark(4 + shift, 3 + shift, 30, 38)
    colour = BLUE if state == "normal" else RED
    return render(70, 45, lambda x, y: picture_colour(x, y, disc, mark, colour, FACE))


def icon_picture(size):
    s = size / 64.0
    disc = (38 * s, 34 * s, 25 * s)
    mark = QuestionMark(2 * s, 8 * s, 30 * s, 48 * s)

    def at(x, y):
        inside_disc = math.hypot(x - disc[0], y - disc[1]) <= disc[2]
        inside_hole = math.hypot(x - disc[0], y - disc[1]) <= disc[2] * 0.15
        near_mark = mark.distance(x, y) <= 1.6 * max(s, 0.5)
        if not (inside_disc and not inside_hole) and not near_mark:
            return None
        return picture_colour(x, y, disc, mark, BLUE, (255, 255, 255))

    return render(size, size, at)


def bmp_24(rows):
    """A bottom-up 24-bit BMP file; every pixel is opaque (pictures are drawn on the face)."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + 40)
    return file_header + header + bytes(pixels)


def ico(images):
    """An icon file of 32-bit images with alpha and their AND masks."""
    entries = bytearray()
    bodies = bytearray()
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        xor = bytearray()
        mask = bytearray()
        mask_stride = ((size + 31) // 32) * 4
        for row in reversed(rows):
            for r, g, b, a in row:
                xor += bytes((b, g, r, a))
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                             0, 0, 0, 0)
        body = header + xor + mask
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    return struct.pack("<HHH", 0, 1, len(images)) + bytes(entries) + bytes(bodies)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pictures.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for state in ("normal", "over", "pressed"):
        with open(os.path.join(folder, f"query-{state}.bmp"), "wb") as f:
            f.write(bmp_24(query_picture(state)))
    with open(os.path.join(folder, "korvalend.ico"), "wb") as f:
        f.write(ico([icon_picture(48), icon_picture(32), icon_picture(16)]))


if __name__ == "__main__":
    main()
