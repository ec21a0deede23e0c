#!/usr/bin/env python3
"""Exact reference of the line clip: each input line holds, as hexadecimal
floats, the clip rectangle (x1 y1 x2 y2), the visibility rectangle (the same
widened by 0.001) and a segment (x1 y1 x2 y2), all in device units.  The
segment is clipped parametrically in rational arithmetic.  Output, a line
each: the verdict (2: the segment meets the clip rectangle, edges and
corners included, and must be drawn; 1: it meets only the visibility
rectangle's margin; 0: it misses the visibility rectangle and must not be
drawn), then the part inside the clip rectangle (when the verdict is 2) and
the part inside the visibility rectangle (when it is not 0), each as four
decimals (zeros where there is none)."""
import sys
from fractions import Fraction as F


def clip(r, s):
    x1, y1, x2, y2 = s
    dx, dy = x2 - x1, y2 - y1
    t0, t1 = F(0), F(1)
    for p, q in ((-dx, x1 - r[0]), (dx, r[2] - x1), (-dy, y1 - r[1]), (dy, r[3] - y1)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            if t > t1:
                return None
            t0 = max(t0, t)
        else:
            if t < t0:
                return None
            t1 = min(t1, t)
    return (x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy)


def main():
    out = []
    for line in open(sys.argv[1]):
        v = [F(float.fromhex(w)) for w in line.split()]
        if len(v) != 12:
            continue
        c, vis = clip(v[0:4], v[8:12]), clip(v[4:8], v[8:12])
        verdict = 2 if c else (1 if vis else 0)
        z = (0, 0, 0, 0)
        out.append(" ".join([str(verdict)] + ["%.17g" % float(a) for a in (c or z) + (vis or z)]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
