"""Independent reference fits for the fit-engine tests.

usage: ref_fit.py doublet FILE B A c q g      (start values)
       ref_fit.py sextet  FILE B g A1..A6 x1..x6
       ref_fit.py lstsq   FILE                (design matrix and rhs: numpy lstsq)
FILE holds velocity, value and sigma per channel (lstsq: one row per point,
the columns of the design matrix then the right-hand side).  Prints the
parameters, their standard errors and the reduced chi-squared, one line each.
The lines are unit-area Lorentzians in velocity units, so the area
parameters come out in value x mm/s."""
import sys

import numpy as np
from scipy.optimize import curve_fit


def lor(v, x0, g):
    return (g / (2.0 * np.pi)) / ((v - x0) ** 2 + (g / 2.0) ** 2)


def main():
    kind, name = sys.argv[1], sys.argv[2]
    d = np.loadtxt(name, dtype=np.float64)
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
