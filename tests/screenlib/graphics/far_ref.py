#!/usr/bin/env python3
"""Exact reference of a line drawn in user units far beyond the area: each
input line holds, as hexadecimal floats, the clip rectangle (x1 y1 x2 y2),
the visibility rectangle (the same widened by 0.001), the mapping of user
units to the device (umin, vmin, x scale, y scale, x origin, y origin) and
the segment in user units (u1 v1 u2 v2).  The ends are mapped to the device
and the segment clipped in rational arithmetic, so that nothing is held or
rounded on the way.  Output, a line each: the verdict (2: the segment meets
the clip rectangle; 1: only the visibility rectangle's margin; 0: neither,
or an end is not a number or infinite) and the part inside the visibility
rectangle as four decimals (zeros where there is none)."""
import math
import os
import sys
from fractions import Fraction as F

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clip_ref import clip  # noqa: E402


def main():
    out = []
    for line in open(sys.argv[1]):
        w = [float.fromhex(a) for a in line.split()]
        if len(w) != 18:
            continue
        z = (0, 0, 0, 0)
        if not all(math.isfinite(a) for a in w):
            out.append(" ".join(["0"] + ["0"] * 4))
            continue
        v = [F(a) for a in w]
        umin, vmin, kx, ky, ox, oy = v[8:14]
        u1, w1, u2, w2 = v[14:18]
        seg = ((u1 - umin) * kx + ox, (w1 - vmin) * ky + oy, (u2 - umin) * kx + ox, (w2 - vmin) * ky + oy)
        c, vis = clip(v[0:4], seg), clip(v[4:8], seg)
        verdict = 2 if c else (1 if vis else 0)
        out.append(" ".join([str(verdict)] + ["%.17g" % float(a) for a in (vis or z)]))
    print("\n".join(out))


main()
