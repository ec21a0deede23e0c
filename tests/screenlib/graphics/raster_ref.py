"""Independent rasterisation of filled shapes at pixel centres (numpy).

Reads the shapes and the masks the rasterizer made (file given as argv[1]),
computes each shape's pixel-centre mask from its definition, and prints one
line per shape: "<interior pixels> <mismatches off the boundary>".  A pixel is
on the boundary when the shape's test gives different answers at its centre
and at one of its corners.
"""
import sys
import numpy as np


def polygon_inside(xs, ys, px, py):
    inside = np.zeros(px.shape, dtype=bool)
    n = len(xs)
    for i in range(n):
        x1, y1, x2, y2 = xs[i], ys[i], xs[(i + 1) % n], ys[(i + 1) % n]
        if y1 == y2:
            continue
        cond = (y1 > py) != (y2 > py)
        xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
        inside ^= cond & (px < xc)
    return inside


def ellipse_inside(box, px, py):
    l, t, r, b = box
    cx, cy, a, bb = (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2
    return ((px - cx) / a) ** 2 + ((py - cy) / bb) ** 2 <= 1


def pie_inside(box, start, end, px, py):
    l, t, r, b = box
    cx, cy = (l + r) / 2, (t + b) / 2
    t0 = np.arctan2(cy - start[1], start[0] - cx) % (2 * np.pi)
    t1 = np.arctan2(cy - end[1], end[0] - cx) % (2 * np.pi)
    sweep = (t1 - t0) % (2 * np.pi)
    if sweep == 0:
        sweep = 2 * np.pi
    ang = np.arctan2(cy - py, px - cx) % (2 * np.pi)
    return ellipse_inside(box, px, py) & (((ang - t0) % (2 * np.pi)) <= sweep)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    w, h = map(int, lines[0].split())
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    k = 1
    out = []
    while k < len(lines) and lines[k].strip():
        head = lines[k].split()
        kind, vals = head[0], list(map(float, head[1:]))
        mask = np.array([[c == "1" for c in lines[k + 1 + j]] for j in range(h)])
        k += 1 + h

        def test(px, py):
            if kind == "poly":
                n = int(vals[0])
                return polygon_inside(vals[1:1 + 2 * n:2], vals[2:2 + 2 * n:2], px, py)
            if kind == "ellipse":
                return ellipse_inside(vals[0:4], px, py)
            return pie_inside(vals[0:4], vals[4:6], vals[6:8], px, py)

        ref = test(xx + 0.5, yy + 0.5)
        boundary = np.zeros_like(ref)
        for dx in (0.0, 1.0):
            for dy in (0.0, 1.0):
                boundary |= test(xx + dx, yy + dy) != ref
        bad = (ref != mask) & ~boundary
        out.append(f"{int((ref & ~boundary).sum())} {int(bad.sum())}")
    print("\n".join(out))


main()
