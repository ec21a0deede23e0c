#!/usr/bin/python3
"""Isomer shift of an alpha-iron sextet on a given velocity scale, fitted
independently with scipy.

Input file: one "velocity counts" pair a line (a folded spectrum and the
velocities the program gives its channels).  Model: a constant baseline
less six Lorentzian lines of one full width at half maximum at
shift + g * e(i), e the standard line velocities of alpha iron, g a free
scale, the depths of the pairs 1-6, 2-5 and 3-4 free.  Weighted with
Poisson errors (sqrt of the counts).  Output file: the fitted shift and its
standard error (mm/s).

usage: iron_shift_ref.py INFILE OUTFILE
"""
import sys

import numpy as np
from scipy.optimize import least_squares

d = np.loadtxt(sys.argv[1], ndmin=2)
v, y = d[:, 0], d[:, 1]
e = np.array([-5.33, -3.085, -0.84, 0.84, 3.085, 5.33])
pair = [0, 1, 2, 2, 1, 0]
sig = np.sqrt(np.abs(y))


def model(q):
    base, shift, g, width = q[:4]
    out = np.full(v.shape, base)
    h2 = (width / 2) ** 2
    for i in range(6):
        out -= q[4 + pair[i]] * h2 / ((v - shift - g * e[i]) ** 2 + h2)
    return out


base = np.median(y)
start = [base, 0.0, 1.0, 0.3, 0.05 * base, 0.05 * base, 0.05 * base]
r = least_squares(lambda q: (model(q) - y) / sig, start, x_scale="jac")
jac = r.jac
cov = np.linalg.inv(jac.T @ jac)
with open(sys.argv[2], "w") as f:
    f.write("%.9g %.9g\n" % (r.x[1], np.sqrt(cov[1, 1])))
