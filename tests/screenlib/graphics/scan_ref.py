#!/usr/bin/env python3
"""Exact reference of a polygon's scan lines.  Input lines, hexadecimal
floats: "P CX1 CY1 CX2 CY2 VX1 VY1 VX2 VY2 x1 y1 x2 y2 ..." starts a
polygon (the clip rectangle, the visibility rectangle, then its corners,
device units); "R pos" asks for the
spans of the scan line at y = pos.  Output, a line for each R: the spans
(x from, x to) as decimals, worked out in rational arithmetic: the
crossings of the edges with lower end <= pos < upper end, sorted, paired
even-odd, pairs that touch or overlap joined, then cut to the visibility
rectangle (an end beyond it is put on the clip rectangle's edge); nothing when pos lies outside the rectangle."""
import sys
from fractions import Fraction as F

def spans(box, pts, pos):
    cx1, _, cx2, _, vx1, vy1, vx2, vy2 = box
    if pos < vy1 or pos > vy2:
        return []
    cross = []
    n = len(pts)
    for i in range(n):
        (ua, va), (ub, vb) = pts[i], pts[(i + 1) % n]
        if va == vb:
            continue
        (x_lo, y_lo), (x_hi, y_hi) = ((ua, va), (ub, vb)) if va < vb else ((ub, vb), (ua, va))
        if y_lo <= pos < y_hi:
            cross.append(x_lo + (pos - y_lo) * (x_hi - x_lo) / (y_hi - y_lo))
    if len(cross) % 2:
        return []
    cross.sort()
    out = []
    k = 0
    while k + 1 < len(cross):
        a, b = cross[k], cross[k + 1]
        k += 2
        while k + 1 < len(cross) and cross[k] <= b:
            b = max(b, cross[k + 1])
            k += 2
        if b < vx1 or a > vx2:
            continue
        out.append((a if a >= vx1 else cx1, b if b <= vx2 else cx2))
    return out


def main():
    vis, pts, res = None, None, []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        v = [F(float.fromhex(t)) for t in w[1:]]
        if w[0] == "P":
            vis, pts = v[0:8], list(zip(v[8::2], v[9::2]))
        else:
            res.append(" ".join("%.17g %.17g" % (float(a), float(b)) for a, b in spans(vis, pts, v[0])))
    print("\n".join(res))


main()
