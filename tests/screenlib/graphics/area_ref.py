"""Exact area of a polygon, or a circle, inside a rectangle.

  area_ref.py <cases file>
      Each line: "x1 y1 x2 y2 px1 py1 px2 py2 ..." (decimal numbers): the
      rectangle, then the closed polygon's corners (even-odd rule, simple
      polygons only).  Prints one line per case: the area of the part of the
      polygon inside the rectangle and that part's centroid (x, y), worked
      out with fractions (Sutherland-Hodgman cut against each side, then the
      shoelace formula), so that corners 1e30 away lose nothing.
      A line "C x1 y1 x2 y2 cx cy r" is a circle: its area inside the
      rectangle by the midpoint rule over 4000 rows, each row's chord worked
      out with 60-digit decimals (a centre 1e30 away keeps its curve), and
      its centroid the same way.
"""
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60


def cut(poly, inside, cross):
    out = []
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        ina, inb = inside(a), inside(b)
        if ina:
            out.append(a)
        if ina != inb:
            out.append(cross(a, b))
    return out


def clip(poly, x1, y1, x2, y2):
    def at_x(x):
        return lambda a, b: (x, a[1] + (x - a[0]) * (b[1] - a[1]) / (b[0] - a[0]))

    def at_y(y):
        return lambda a, b: (a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]), y)

    for inside, cross in ((lambda p: p[0] >= x1, at_x(x1)), (lambda p: p[0] <= x2, at_x(x2)),
                          (lambda p: p[1] >= y1, at_y(y1)), (lambda p: p[1] <= y2, at_y(y2))):
        poly = cut(poly, inside, cross)
        if not poly:
            return []
    return poly


def area_centroid(poly):
    s = cx = cy = Fraction(0)
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        c = a[0] * b[1] - b[0] * a[1]
        s += c
        cx += (a[0] + b[0]) * c
        cy += (a[1] + b[1]) * c
    if s == 0:
        return 0, 0, 0
    return abs(s) / 2, cx / (3 * s), cy / (3 * s)


def circle_area(x1, y1, x2, y2, cx, cy, r):
    rows = 4000
    dy = (y2 - y1) / rows
    total = mx = my = Decimal(0)
    for i in range(rows):
        y = y1 + (i + Decimal("0.5")) * dy
        h = r * r - (y - cy) * (y - cy)
        if h < 0:
            continue
        w = h.sqrt()
        lo, hi = max(x1, cx - w), min(x2, cx + w)
        if hi > lo:
            total += hi - lo
            mx += (hi - lo) * (hi + lo) / 2
            my += (hi - lo) * y
    if total == 0:
        return 0, 0, 0
    return total * dy, mx / total, my / total


for line in open(sys.argv[1]):
    if line.startswith("C "):
        print("%.6f %.6f %.6f" % tuple(float(v) for v in circle_area(*[Decimal(v) for v in line.split()[1:8]])))
        continue
    f = [Fraction(v) for v in line.split()]
    if len(f) < 10:
        continue
    x1, y1, x2, y2 = f[:4]
    pts = [(f[k], f[k + 1]) for k in range(4, len(f) - 1, 2)]
    print("%.6f %.6f %.6f" % tuple(float(v) for v in area_centroid(clip(pts, x1, y1, x2, y2))))
