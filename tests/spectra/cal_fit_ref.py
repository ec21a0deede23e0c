#!/usr/bin/python3
"""Independent least-squares fit of one half of an iron calibration spectrum.

Input file (whitespace separated): n, the first channel number p, the n
counts of channels p..p+n-1, then the six start positions (channels).
Model: a constant baseline less six Lorentzian lines, each with its own
position, full width at half maximum and depth, fitted unweighted by
scipy.optimize.least_squares in double precision.  Output file: the six
fitted positions, one a line.

usage: cal_fit_ref.py INFILE OUTFILE
"""
import sys

import numpy as np
from scipy.optimize import least_squares

tok = open(sys.argv[1]).read().split()
n, p = int(tok[0]), int(tok[1])
y = np.array([float(t) for t in tok[2:2 + n]])
start = np.array([float(t) for t in tok[2 + n:8 + n]])
x = np.arange(p, p + n, dtype=np.float64)


def model(q):
    base = q[0]
    out = np.full(n, base)
    for k in range(6):
        pos, w, depth = q[1 + 3 * k:4 + 3 * k]
        h = w / 2
        out -= depth * h * h / ((x - pos) ** 2 + h * h)
    return out


base0 = np.max(y)
q0 = [base0]
for s in start:
    q0 += [s, 2.0, base0 - y[int(round(s)) - p]]
fit = least_squares(lambda q: model(q) - y, q0, x_scale='jac', xtol=1e-12, ftol=1e-12,
                    gtol=1e-12, max_nfev=20000)
with open(sys.argv[2], 'w') as fh:
    fh.write('\n'.join('%.9g' % fit.x[1 + 3 * k] for k in range(6)) + '\n')
