"""Independent reference fits for the fit-engine tests.

usage: ref_fit.py doublet FILE B A c q g      (start values)
       ref_fit.py sextet  FILE B g A1..A6 x1..x6
       ref_fit.py lstsq   FILE                (design matrix and rhs: numpy lstsq)
       ref_fit.py descend FILE c,q,g ...      (model-3 doublet ends: a descent)
       ref_fit.py descendbox FILE c,q,g,l1,l2,l3,u1,u2,u3 ...  (the same in a box)
FILE holds velocity, value and sigma per channel (lstsq: one row per point,
the columns of the design matrix then the right-hand side).  Prints the
parameters, their standard errors and the reduced chi-squared, one line each.
The lines are unit-area Lorentzians in velocity units, so the area
parameters come out in value x mm/s.

descend: the doublet as the program's model 3 draws it (each line a
Lorentzian over the channels scaled to half the site's channel sum, so a
line beyond the spectrum keeps its area on its visible tail; the area and a
baseline solved linearly), from each end c,q,g (centre, splitting, width of
both lines) a plain descent with no bounds (scipy least_squares); prints
per end chi-squared there and at the descent's end.  descendbox: the
descent bounded by the box given with each end (the end put into it), and
after the two values the descent's end point."""
import sys

import numpy as np
from scipy.optimize import curve_fit


def lor(v, x0, g):
    return (g / (2.0 * np.pi)) / ((v - x0) ** 2 + (g / 2.0) ** 2)


def descend(d, ends, box=False):
    from scipy.optimize import least_squares
    v, y, s = d.T

    def res(x):
        c, q, g = x
        col = np.zeros_like(v)
        for pos in (c - q / 2, c + q / 2):
            line = -1.0 / ((g / 2) ** 2 + (v - pos) ** 2)
            col += 0.5 * line / abs(line.sum())
        a = np.column_stack([col, np.ones_like(v)]) / s[:, None]
        coef, *_ = np.linalg.lstsq(a, y / s, rcond=None)
        return y / s - a @ coef

    for e in ends:
        x0 = np.array([float(t) for t in e.split(",")])
        r0 = res(x0[:3])
        if box:
            lo, hi = x0[3:6], x0[6:9]
            x0 = np.clip(x0[:3], lo, hi)
            r = least_squares(res, x0, bounds=(lo, hi), x_scale="jac", xtol=1e-14, ftol=1e-14,
                              gtol=1e-14, diff_step=1e-6, max_nfev=5000)
            print(float(r0 @ r0), 2.0 * r.cost, *r.x)
            continue
        r = least_squares(res, x0, x_scale="jac", xtol=1e-14, ftol=1e-14, gtol=1e-14,
                          diff_step=1e-6, max_nfev=5000)
        print(float(r0 @ r0), 2.0 * r.cost)


def main():
    kind, name = sys.argv[1], sys.argv[2]
    d = np.loadtxt(name, dtype=np.float64)
    if kind in ("descend", "descendbox"):
        descend(d, sys.argv[3:], kind == "descendbox")
        return
    if kind == "lstsq":
        a, b = d[:, :-1], d[:, -1]
        x, *_ = np.linalg.lstsq(a, b, rcond=1e-4)
        r = b - a @ x
        print(*x)
        print(float(r @ r))
        return
    v, y, s = d.T
    p0 = [float(t) for t in sys.argv[3:]]
    if kind == "doublet":
        def f(v, B, A, c, q, g):
            return B - A * (0.5 * lor(v, c - q / 2, g) + 0.5 * lor(v, c + q / 2, g))
    else:
        def f(v, B, g, *pa):
            return B - sum(pa[i] * lor(v, pa[6 + i], g) for i in range(6))
    p, cov = curve_fit(f, v, y, p0=p0, sigma=s, absolute_sigma=True, maxfev=50000)
    r = (y - f(v, *p)) / s
    print(*p)
    print(*np.sqrt(np.diag(cov)))
    print(float(r @ r) / (len(v) - len(p)))


main()
