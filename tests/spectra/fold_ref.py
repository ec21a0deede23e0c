#!/usr/bin/python3
"""Reference folds computed with numpy: a raw spectrum of a symmetric
triangular sweep, its halves interpolated at fp -/+ (j - 0.5) with np.interp
(periodic), and baseline fits with np.linalg.lstsq.

usage: fold_ref.py OUTFILE
"""
import sys

import numpy as np

rng = np.random.default_rng(7)
lines = []


def put(tag, head, values):
    lines.append(" ".join([tag] + [repr(float(h)) for h in head] + [repr(float(v)) for v in values]))


def sweep(n, fp0, skew=0.0):
    """Counts of a six-line absorber over a triangular sweep folded at fp0."""
    i = np.arange(1, n + 1, dtype=np.float64)
    # Distance from the folding point in channels on each ramp; the second ramp
    # runs back over the same velocities.
    v = np.abs(i - fp0)
    v = np.minimum(v, n - v)  # wrap-around: the sweep is periodic
    y = np.full(n, 100000.0)
    for pos, depth in ((40, 0.05), (70, 0.08), (95, 0.04), (160, 0.04), (185, 0.08), (215, 0.05)):
        y *= 1.0 - depth / (1.0 + ((v - pos) / 3.0) ** 2)
    # A drive asymmetry: the second half's counts scaled a little.
    y *= 1.0 + skew * np.where(i > fp0, 1.0, 0.0)
    return y


n = 512
raw = sweep(n, 256.8) + rng.normal(0, 30, n)
raw32 = raw.astype(np.float32)
put("raw", [n], raw32)
xp = np.arange(1, n + 1, dtype=np.float64)
r = raw32.astype(np.float64)
for fp in (256.5, 256.0, 256.3, 256.8, 257.2, 10.2, 500.7, 3.0):
    j = np.arange(1, n // 2 + 1)
    p1 = fp - (j - 0.5)
    p2 = fp + (j - 0.5)
    h1 = np.interp(p1, xp, r, period=n)
    h2 = np.interp(p2, xp, r, period=n)
    # Result index k = nout - j + 1.
    h1 = h1[::-1]
    h2 = h2[::-1]
    f = h1 + h2
    chi2 = np.sum((h1 - h2) ** 2 / np.abs(f))
    put("fold", [fp, chi2], f)

for fp0, start, skew in ((256.8, 256.0, 0.0), (254.3, 256.0, 0.0), (258.65, 256.0, 0.0),
                         (256.8, 256.0, 0.002), (255.5, 257.5, 0.0)):
    s = sweep(n, fp0, skew).astype(np.float32)
    put("sym", [fp0, start], s)

# Baseline fits: line and parabola in (i - c) over the used channels.
for ncoef, length, masked in ((2, 256, []), (3, 256, list(range(100, 140))), (3, 512, [1, 2, 3, 500])):
    i = np.arange(1, length + 1, dtype=np.float64)
    c = (length + 1) / 2.0
    y = (5000 + 3.0 * (i - c) - 0.02 * (i - c) ** 2 + rng.normal(0, 5, length)).astype(np.float32)
    use = np.ones(length, bool)
    for m in masked:
        use[m - 1] = False
    a = np.vstack([(i - c) ** p for p in range(ncoef)]).T
    coef = np.linalg.lstsq(a[use], y[use].astype(np.float64), rcond=None)[0]
    put("base", [ncoef, length, len(masked)] + masked, list(y) + list(a @ coef))

with open(sys.argv[1], "w") as f:
    f.write("\n".join(lines) + "\n")

# Folds of other channel counts: the first n channels of the raw spectrum,
# odd counts included, and folding points below 1 (np.interp, periodic).
more = []
for n, fp in ((511, 255.3), (511, 255.5), (511, 255.8), (511, 10.2), (511, 3.0), (511, -0.7),
              (512, -0.7), (255, 127.2)):
    r = raw32.astype(np.float64)[:n]
    xp = np.arange(1, n + 1, dtype=np.float64)
    j = np.arange(1, n // 2 + 1)
    h1 = np.interp(fp - (j - 0.5), xp, r, period=n)[::-1]
    h2 = np.interp(fp + (j - 0.5), xp, r, period=n)[::-1]
    f = h1 + h2
    more.append(" ".join(["foldn"] + [repr(float(h)) for h in (n, fp, np.sum((h1 - h2) ** 2 / np.abs(f)))]
                         + [repr(float(x)) for x in f]))
with open(sys.argv[1], "a") as f:
    f.write("\n".join(more) + "\n")
