#!/usr/bin/python3
"""Reference minima of the bound-constrained test problems (double precision).

Input lines:  NAME KIND lo1 hi1 lo2 hi2 ...
  KIND 'min': f = sum r_i^2 minimised by L-BFGS-B from the standard start
  (projected into the box); KIND 'lsq': F = 1/2 sum r_i^2 by least_squares
  with bounds (trust-region reflective).
Output: one line per input line: f* x1* x2* ...
"""
import sys
import numpy as np
from scipy.optimize import minimize, least_squares


def res(name, x):
    x = np.asarray(x, dtype=float)
    if name == "rosenbrock":
        return np.array([10 * (x[1] - x[0] ** 2), 1 - x[0]])
    if name == "freudenstein_roth":
        return np.array([-13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1],
                         -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1]])
    if name == "powell_singular":
        return np.array([x[0] + 10 * x[1], np.sqrt(5) * (x[2] - x[3]),
                         (x[1] - 2 * x[2]) ** 2, np.sqrt(10) * (x[0] - x[3]) ** 2])
    if name == "helical_valley":
        th = np.arctan(x[1] / x[0]) / (2 * np.pi)
        if x[0] < 0:
            th += 0.5
        return np.array([10 * (x[2] - 10 * th), 10 * (np.hypot(x[0], x[1]) - 1), x[2]])
    if name == "box3d":
        t = 0.1 * np.arange(1, 11)
        return np.exp(-t * x[0]) - np.exp(-t * x[1]) - x[2] * (np.exp(-t) - np.exp(-10 * t))
    if name == "wood":
        return np.array([10 * (x[1] - x[0] ** 2), 1 - x[0], np.sqrt(90) * (x[3] - x[2] ** 2),
                         1 - x[2], np.sqrt(10) * (x[1] + x[3] - 2), (x[1] - x[3]) / np.sqrt(10)])
    if name == "brown_badly_scaled":
        return np.array([x[0] - 1e6, x[1] - 2e-6, x[0] * x[1] - 2])
    if name == "beale":
        return np.array([1.5 - x[0] * (1 - x[1]), 2.25 - x[0] * (1 - x[1] ** 2),
                         2.625 - x[0] * (1 - x[1] ** 3)])
    if name == "ext_rosenbrock":
        r = np.empty(20)
        r[0::2] = 10 * (x[1::2] - x[0::2] ** 2)
        r[1::2] = 1 - x[0::2]
        return r
    raise ValueError(name)


X0 = {"rosenbrock": [-1.2, 1.0], "freudenstein_roth": [0.5, -2.0],
      "powell_singular": [3.0, -1.0, 0.0, 1.0], "helical_valley": [-1.0, 0.0, 0.0],
      "box3d": [0.0, 10.0, 20.0], "wood": [-3.0, -1.0, -3.0, -1.0],
      "brown_badly_scaled": [1.0, 1.0], "beale": [1.0, 1.0],
      "ext_rosenbrock": [-1.2, 1.0] * 10}

for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    name, kind = w[0], w[1]
    b = np.array([float(v) for v in w[2:]]).reshape(-1, 2)
    x0 = np.clip(np.array(X0[name]), b[:, 0], b[:, 1])
    if kind == "min":
        f = lambda x: float(np.sum(res(name, x) ** 2))
        r = minimize(f, x0, method="L-BFGS-B", bounds=b,
                     options={"ftol": 1e-15, "gtol": 1e-12, "maxiter": 20000, "maxfun": 100000})
        fx, xs = r.fun, r.x
    else:
        r = least_squares(lambda x: res(name, x), x0, bounds=(b[:, 0], b[:, 1]),
                          xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
        fx, xs = r.cost, r.x
    print(" ".join("%.12g" % v for v in [fx] + list(xs)))
